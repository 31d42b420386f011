#include "app/extra_options_editor_win.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/admin_check_win.h"
#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "edge/extra_params_window_win.h"
#include "main_window_port/main_window_texts.h"
#include "run_core/caller_rights.h"
#include "run_core/core_orders.h"
#include "run_core/core_pipe_client_win.h"
#include "run_core/core_pipe_name_win.h"
#include "run_core/core_settings_store.h"
#include "run_core/run_core_service_win.h"
#include "run_core/service_process_id_win.h"
#include "settings/registry_settings_store.h"
#include "settings/setting_names.h"
#include "text/clean_blank_lines.h"
#include "window_kit/message_box_win.h"

namespace vextral {
namespace {

constexpr unsigned kReachTimeoutMs = 3000;
// The service stores the options before it answers; the restart runs after.
constexpr unsigned kAnswerWaitMs = 5000;

// The service's answer to new options: stored, or why not. Its other news (state, log lines) is
// passed over.
std::optional<std::string> optionsFailure(CorePipeClient& core) {
    const DWORD waitEnds = GetTickCount() + kAnswerWaitMs;
    for (;;) {
        const DWORD now = GetTickCount();
        if (static_cast<int>(waitEnds - now) <= 0) {
            return std::string(kCoreUnreachableText);
        }
        const std::optional<CoreMessage> message = core.receive(waitEnds - now);
        if (!message) {
            return std::string(kCoreUnreachableText);
        }
        if (message->type == CoreMessageType::Refusal) {
            return decodeText(message->payload).value_or(std::string(kCoreRefusedText));
        }
        if (message->type != CoreMessageType::SettingWritten) {
            continue;
        }
        const std::optional<SettingReply> reply = decodeSettingReply(message->payload);
        if (!reply || reply->name != kExtraParamsSetting.name) {
            continue;
        }
        if (!reply->stored) {
            return saveFailedMessage(reply->text);
        }
        return std::nullopt;
    }
}

class ExtraOptionsEditor {
  public:
    explicit ExtraOptionsEditor(std::unique_ptr<CorePipeClient> core) : core_(std::move(core)) {
        app_.extraParams.set(RegistrySettingsStore().read(kExtraParamsSetting));
    }

    int run() {
        if (!window_.create(nullptr)) {
            return 1;
        }
        // A save or the close box destroys the window, maybe inside a message another program
        // sent: the loop ends with the quit message that follows.
        window_.whenGone([] { PostQuitMessage(0); });
        ShowWindow(window_.handle(), SW_SHOWNORMAL);
        SetForegroundWindow(window_.handle());
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return 0;
    }

  private:
    void save() {
        const std::string text = cleanBlankLines(window_.boxText());
        window_.setBoxText(text);
        if (std::count(text.begin(), text.end(), '\n') > 0) {
            tell(texts::kExtraParamsOneLine);
            return;
        }
        if (!core_->send(encodeRestartOrder(text))) {
            tell(kCoreUnreachableText);
            return;
        }
        if (const std::optional<std::string> failure = optionsFailure(*core_)) {
            tell(*failure);  // nothing was stored: the window stays with the text
            return;
        }
        window_.destroy();
    }

    void tell(std::string_view text) {
        messageBox(window_.handle(), text, MB_OK | MB_ICONEXCLAMATION);
    }

    std::unique_ptr<CorePipeClient> core_;
    AppState app_;
    ExtraParamsWindow window_{app_, [this] { save(); }};
};

}  // namespace

int runExtraOptionsEditor() {
    // Only an elevated caller may set the options: the service would refuse anyone else. A copy
    // that UAC did not elevate says so (the user cannot tell a refused copy from none).
    if (!isNtAdmin()) {
        messageBox(nullptr, texts::kNotAdministrator, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    std::unique_ptr<CorePipeClient> core =
        CorePipeClient::connect(kCorePipeName, serviceProcessId(kCoreServiceName), kReachTimeoutMs);
    if (!core) {
        messageBox(nullptr, kCoreUnreachableText, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    ExtraOptionsEditor editor(std::move(core));
    return editor.run();
}

}  // namespace vextral
