#include "run_core/run_core_host.h"

#include <charconv>
#include <utility>

#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "run_core/core_peer_rows.h"
#include "run_core/core_window_view.h"
#include "settings/setting_names.h"

namespace vextral {

namespace {

RunCoreAnswer refusal(std::string_view text) {
    return {{encodeText(CoreMessageType::Refusal, text)}, false};
}

RunCoreAnswer dropped() {
    return {{}, true};
}

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

}  // namespace

namespace {

// A decimal number of one to `maxDigits` digits, nothing else, no larger than `largest`.
bool isSmallNumber(std::string_view text, std::size_t maxDigits, unsigned largest) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && text.size() <= maxDigits && text[0] >= '0' && text[0] <= '9' &&
           error == std::errc() && end == text.data() + text.size() && number <= largest;
}

}  // namespace

bool isStrictAddress(std::string_view address) {
    if (const std::size_t slash = address.find('/'); slash != std::string_view::npos) {
        if (!isSmallNumber(address.substr(slash + 1), 2, 32)) {
            return false;
        }
        address = address.substr(0, slash);
    }
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = address.find('.');
        if ((part < 3) == (dot == std::string_view::npos)) {
            return false;
        }
        if (!isSmallNumber(address.substr(0, dot), 3, 255)) {
            return false;
        }
        address = dot == std::string_view::npos ? std::string_view() : address.substr(dot + 1);
    }
    return true;
}

bool isServerEntry(std::string_view entry) {
    const std::size_t colon = entry.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || entry.size() > kMaxServerBytes) {
        return false;
    }
    const std::string_view host = entry.substr(0, colon);
    const std::string_view port = entry.substr(colon + 1);
    for (const char c : host) {
        if (!isHostCharacter(c)) {
            return false;
        }
    }
    unsigned number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    return error == std::errc() && end == port.data() + port.size() && !port.empty() &&
           port[0] != '0' && number >= 1 && number <= 65535;
}

bool isWindowReadableSetting(std::string_view name) {
    for (const Setting& setting :
         {kAutoIpSetting, kFixedIpSetting, kP2pSetting, kGroupNameSetting, kCustomServersSetting,
          kLastServerSetting, kConnectAtBootSetting}) {
        if (name == setting.name) {
            return true;
        }
    }
    return false;
}

bool isWindowWritableSetting(std::string_view name) {
    for (const Setting& setting : {kAutoIpSetting, kP2pSetting, kCustomServersSetting,
                                   kLastServerSetting, kConnectAtBootSetting}) {
        if (name == setting.name) {
            return true;
        }
    }
    return false;
}

bool isWindowDeletableSetting(std::string_view name) {
    for (const Setting& setting : {kGroupNameSetting, kFixedIpSetting, kFreeServersSetting}) {
        if (name == setting.name) {
            return true;
        }
    }
    return false;
}

RunCoreHost::RunCoreHost(AppState& app, CoreWindowView& view, RunCoreJobs jobs)
    : app_(app), view_(view), jobs_(std::move(jobs)) {}

RunCoreAnswer RunCoreHost::handle(const CallerIdentity& caller, const CoreMessage& message) {
    if (message.type == CoreMessageType::PeerRows) {
        return peerRows(caller, message);
    }
    const std::lock_guard lock(mutex_);
    return handleOne(caller, message);
}

RunCoreAnswer RunCoreHost::peerRows(const CallerIdentity& caller, const CoreMessage& message) {
    if (!message.payload.empty() || !mayAsk(caller, CoreRequest::ReadState)) {
        return dropped();
    }
    // The peers are the run's, as its log is: for those who may run it.
    if (!mayAsk(caller, CoreRequest::ConnectOrStop)) {
        return refusal(kCoreRefusedText);
    }
    return {{encodePeerRowsReply(jobs_.peerRows ? jobs_.peerRows() : EdgeRowsAnswer{})}, false};
}

RunCoreAnswer RunCoreHost::handleOne(const CallerIdentity& caller, const CoreMessage& message) {
    if (!mayAsk(caller, CoreRequest::ReadState)) {
        return dropped();
    }
    switch (message.type) {
        case CoreMessageType::Hello: {
            // A window that says hello gets what it shows: the state and the whole run log.
            const std::optional<std::uint32_t> version = decodeHello(message.payload);
            if (version != kCoreProtocolVersion) {
                return dropped();
            }
            // The run log may tell what the edge was started with: it goes to those who may run it.
            RunCoreAnswer answer{{encodeRunCoreState(view_.state())}, false};
            if (mayAsk(caller, CoreRequest::ConnectOrStop)) {
                answer.replies.push_back(encodeRunLogChange(app_.logChangeSince({})));
            }
            return answer;
        }
        case CoreMessageType::Connect:
            return connect(caller, message);
        case CoreMessageType::Stop:
            if (!message.payload.empty()) {
                return dropped();
            }
            return stop(caller);
        case CoreMessageType::RestartWithOptions:
            return restart(caller, message);
        case CoreMessageType::LogSince: {
            const std::optional<RunLogMark> mark = decodeLogSince(message.payload);
            if (!mark) {
                return dropped();
            }
            if (!mayAsk(caller, CoreRequest::ConnectOrStop)) {
                return refusal(kCoreRefusedText);
            }
            return {{encodeRunLogChange(app_.logChangeSince(*mark))}, false};
        }
        case CoreMessageType::ReadSetting:
            return readSetting(message);
        case CoreMessageType::WriteSetting:
            return writeSetting(caller, message);
        default:
            // What the core sends, never what a window asks.
            return dropped();
    }
}

RunCoreAnswer RunCoreHost::connect(const CallerIdentity& caller, const CoreMessage& message) {
    std::optional<ConnectOrder> order = decodeConnectOrder(message.payload);
    if (!order) {
        return dropped();
    }
    if (!mayAsk(caller, CoreRequest::ConnectOrStop)) {
        return refusal(kCoreRefusedText);
    }
    const RunCoreState state = view_.state();
    if (state.running || state.busy) {
        // A connect or stop is under way, or a run is on: the window hears the state.
        return {{encodeRunCoreState(state)}, false};
    }
    if (order->server.empty()) {
        return refusal(texts::kServersNotLoaded);
    }
    if (!isServerEntry(order->server)) {
        // The edge is never started with a server that is no "host:port".
        return refusal(kServerRefusedText);
    }
    if (!order->assignedAddress && !order->fixedAddress.empty() &&
        !isStrictAddress(order->fixedAddress)) {
        return refusal(texts::kAddressRefused);
    }
    // The connect checks the rest (the group name, the address's network) as it checks a form's.
    app_.serverList.set({order->server});
    app_.selectedServer.set(order->server);
    view_.fillForm(*order);
    jobs_.startConnect();
    return {};
}

RunCoreAnswer RunCoreHost::stop(const CallerIdentity& caller) {
    if (!mayAsk(caller, CoreRequest::ConnectOrStop)) {
        return refusal(kCoreRefusedText);
    }
    // One stop at a time: a stop asked while a connect or stop works is answered with the state.
    const RunCoreState state = view_.state();
    if (!state.running || state.busy) {
        return {{encodeRunCoreState(state)}, false};
    }
    jobs_.startStop();
    return {};
}

RunCoreAnswer RunCoreHost::restart(const CallerIdentity& caller, const CoreMessage& message) {
    std::optional<std::string> options = decodeRestartOrder(message.payload);
    if (!options) {
        return dropped();
    }
    if (!mayAsk(caller, CoreRequest::SetExtraOptions)) {
        return refusal(kCoreRefusedText);
    }
    // The options go onto the edge's command line: one line, as the window's save keeps them.
    if (options->find_first_of("\r\n") != std::string::npos) {
        return refusal(texts::kExtraParamsOneLine);
    }
    const WriteResult written = jobs_.restartWithOptions(*options);
    return {
        {encodeSettingReply(CoreMessageType::SettingWritten, {std::string(kExtraParamsSetting.name),
                                                              written.stored, written.reason})},
        false};
}

RunCoreAnswer RunCoreHost::readSetting(const CoreMessage& message) {
    std::optional<std::string> name = decodeReadSetting(message.payload);
    if (!name) {
        return dropped();
    }
    // Another setting reads as missing: the window then uses its default.
    std::string value =
        isWindowReadableSetting(*name) && jobs_.readSetting ? jobs_.readSetting(*name) : "";
    return {{encodeSettingReply(CoreMessageType::SettingValue,
                                {std::move(*name), true, std::move(value)})},
            false};
}

RunCoreAnswer RunCoreHost::writeSetting(const CallerIdentity& caller, const CoreMessage& message) {
    std::optional<SettingOrder> order = decodeWriteSetting(message.payload);
    if (!order) {
        return dropped();
    }
    // The settings are the machine's: who may change the run may change them. A reset deletes
    // also what a connect stores; the extra options only for who may set them.
    const bool deletes = order->value.empty();
    const bool mayWrite = mayAsk(caller, CoreRequest::ConnectOrStop) &&
                          (isWindowWritableSetting(order->name) ||
                           (deletes && isWindowDeletableSetting(order->name)) ||
                           (deletes && order->name == kExtraParamsSetting.name &&
                            mayAsk(caller, CoreRequest::SetExtraOptions)));
    WriteResult written = WriteResult::failed(kCoreRefusedText);
    if (mayWrite && jobs_.writeSetting) {
        written = jobs_.writeSetting(order->name, order->value);
    }
    return {{encodeSettingReply(CoreMessageType::SettingWritten,
                                {std::move(order->name), written.stored, written.reason})},
            false};
}

}  // namespace vextral
