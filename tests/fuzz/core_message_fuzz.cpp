// What a program of the user may send the service over its pipe: the byte stream cut into
// messages, each message's fields, and the host's answer to each, as the service's most privileged
// reader sees them.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/app_state.h"
#include "fuzz_check.h"
#include "run_core/core_message.h"
#include "run_core/core_orders.h"
#include "run_core/core_window_view.h"
#include "run_core/run_core_host.h"
#include "settings/setting_names.h"
#include "settings/write_result.h"

namespace {

using namespace vextral;

// Every kind of caller the rule knows: the first input byte picks one.
CallerIdentity callerOf(std::uint8_t pick) {
    CallerIdentity caller;
    caller.tokenGroups.push_back({kInteractiveSid, true, false});
    if (pick & 1) {
        caller.tokenGroups.push_back({kAdministratorsSid, (pick & 2) != 0, (pick & 2) == 0});
    }
    if (pick & 4) {
        caller.currentLocalGroups.push_back(kNetworkConfigurationOperatorsSid);
    }
    if (pick & 8) {
        caller.tokenGroups.push_back({kNetworkLogonSid, true, false});
    }
    caller.elevated = (pick & 16) != 0;
    return caller;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const CallerIdentity caller = callerOf(data[0]);
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    AppState app;
    CoreWindowView view({});
    int connects = 0;
    RunCoreHost host(app, view,
                     {[&] {
                          ++connects;
                          // The host starts a connect only for what the connect may be given.
                          FUZZ_CHECK(app.serverList.get().size() == 1);
                          FUZZ_CHECK(isServerEntry(app.selectedServer.get()));
                          FUZZ_CHECK(view.isChecked(Control::DHCP选择框) ||
                                     view.text(Control::虚拟IP).empty() ||
                                     isStrictAddress(view.text(Control::虚拟IP)));
                          FUZZ_CHECK(mayAsk(caller, CoreRequest::ConnectOrStop));
                      },
                      [&] { FUZZ_CHECK(mayAsk(caller, CoreRequest::ConnectOrStop)); },
                      [&](std::string options) {
                          FUZZ_CHECK(mayAsk(caller, CoreRequest::SetExtraOptions));
                          // Never more than the one line a command line takes.
                          FUZZ_CHECK(options.find_first_of("\r\n") == std::string::npos);
                          return WriteResult{};
                      },
                      [] { return EdgeRowsAnswer{}; },
                      [](std::string_view name) {
                          FUZZ_CHECK(isWindowReadableSetting(name));
                          return std::string("value");
                      },
                      [&](std::string_view name, std::string_view value) {
                          // A write of the window's own settings; a deletion of what a connect
                          // stored, or of the extra options by an elevated caller.
                          FUZZ_CHECK(isWindowWritableSetting(name) ||
                                     (value.empty() && isWindowDeletableSetting(name)) ||
                                     (value.empty() && name == kExtraParamsSetting.name &&
                                      mayAsk(caller, CoreRequest::SetExtraOptions)));
                          FUZZ_CHECK(mayAsk(caller, CoreRequest::ConnectOrStop));
                          return WriteResult{};
                      }});

    // The stream arrives in pieces of the sizes its own bytes suggest.
    CoreMessageReader reader(kMaxOrderBytes);
    for (std::size_t at = 0; at < stream.size() && !reader.isBad();) {
        const std::size_t piece = 1 + static_cast<unsigned char>(stream[at]) % 64;
        reader.add(stream.substr(at, piece));
        at += piece;
        while (const std::optional<CoreMessage> message = reader.next()) {
            FUZZ_CHECK(message->payload.size() <= kMaxOrderBytes);
            FUZZ_CHECK(isKnownCoreMessageType(static_cast<std::uint8_t>(message->type)));
            // A connect order that decodes is the only encoding of itself.
            if (const std::optional<ConnectOrder> order = decodeConnectOrder(message->payload)) {
                FUZZ_CHECK(encodeConnectOrder(*order).payload == message->payload);
            }
            const RunCoreAnswer answer = host.handle(caller, *message);
            for (const CoreMessage& reply : answer.replies) {
                FUZZ_CHECK(reply.payload.size() <= kMaxReportBytes);
                // Nothing but what the core sends goes back.
                FUZZ_CHECK(static_cast<std::uint8_t>(reply.type) >= 64);
            }
        }
    }
    return 0;
}
