#include "run_core/run_core_host.h"

#include <charconv>
#include <utility>

#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "run_core/core_window_view.h"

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

RunCoreHost::RunCoreHost(AppState& app, CoreWindowView& view, RunCoreJobs jobs)
    : app_(app), view_(view), jobs_(std::move(jobs)) {}

RunCoreAnswer RunCoreHost::handle(const CallerIdentity& caller, const CoreMessage& message) {
    const std::lock_guard lock(mutex_);
    return handleOne(caller, message);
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
            return {
                {encodeRunCoreState(view_.state()), encodeRunLogChange(app_.logChangeSince({}))},
                false};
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
            return {{encodeRunLogChange(app_.logChangeSince(*mark))}, false};
        }
        case CoreMessageType::PeerRows:
            if (!message.payload.empty()) {
                return dropped();
            }
            return {{encodeText(CoreMessageType::PeerRowsReply,
                                jobs_.peerRows ? jobs_.peerRows() : "")},
                    false};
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
    // The connect checks the rest (the group name, the address) as it checks a form's.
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
    if (!view_.state().running) {
        return {{encodeRunCoreState(view_.state())}, false};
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
    jobs_.restartWithOptions(std::move(*options));
    return {};
}

}  // namespace vextral
