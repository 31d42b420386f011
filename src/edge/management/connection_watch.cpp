#include "edge/management/connection_watch.h"

#include "core/app_state.h"
#include "core/held_process.h"
#include "main_window_port/main_window_port.h"
#include "main_window_port/run_status_texts.h"

namespace vextral {
namespace {

bool stillCurrent(AppState& app, const EdgeRun& run) {
    const std::shared_ptr<const EdgeRun> current = app.edgeRuns.current();
    return current && current->number == run.number && run.process && run.process->isRunning();
}

}  // namespace

std::optional<std::int64_t> lastRegistrationFromTimestamps(const ManagementReply& reply) {
    if (!reply.answered() || reply.rows.empty() ||
        reply.rows.front().kindOf("last_super") != jsonKindNumber) {
        return std::nullopt;
    }
    const JsonDocument& row = reply.rows.front();
    const auto lastSuper = static_cast<std::int64_t>(row.getNumber("last_super"));
    if (lastSuper != 0 || row.kindOf("last_p2p") != jsonKindNumber) {
        return lastSuper;
    }
    // Either an edge that never registered, whose "last_p2p" is 0 too, or the shifted layout,
    // whose "last_p2p" holds the last registration.
    return static_cast<std::int64_t>(row.getNumber("last_p2p"));
}

void watchConnection(AppState& app, const ConnectionWatchServices& services, const EdgeRun& run) {
    MainWindowPort& window = services.window;
    // The edge's last registration as the watch saw it while no failure was shown; nothing while
    // it has seen none. A failure shown since is taken back only by a later registration.
    std::optional<std::int64_t> registrationBeforeFailure;
    int waitedMs = 0;
    while (stillCurrent(app, run)) {
        waitedMs += services.waitForPoll(kConnectionPollMs);
        if (!stillCurrent(app, run)) {
            return;
        }
        const std::optional<std::int64_t> registered = lastRegistrationFromTimestamps(
            services.askEdge(run, ManagementAccess::Read, "timestamps"));
        app.edgeRuns.whileCurrent(run.number, [&] {
            const std::string status = window.text(Control::运行状态标签);
            if (registered && status == texts::kStatusConnectFailed) {
                if (registrationBeforeFailure && *registered > *registrationBeforeFailure) {
                    window.setText(Control::运行状态标签, texts::kStatusConnected);
                    registrationBeforeFailure = registered;
                } else if (!registrationBeforeFailure) {
                    // The failure came before the watch saw anything: the registration it sees
                    // now may be the one that was lost, and only a later one tells.
                    registrationBeforeFailure = registered;
                }
                return;
            }
            if (registered) {
                registrationBeforeFailure = registered;
                if (*registered != 0 && status == texts::kStatusConnecting) {
                    window.setText(Control::运行状态标签, texts::kStatusConnected);
                    return;
                }
            }
            if (status == texts::kStatusConnecting && waitedMs >= kRegistrationWaitMs) {
                // Not registered, or (the port silent) no success on the output either.
                window.setText(Control::运行状态标签, texts::kStatusConnectFailed);
            }
        });
    }
}

}  // namespace vextral
