/*
 * Polls a running edge for its registration and turns the answer into the status label's text.
 * Each round checks the run, asks for its timestamps and updates the label; the first registration
 * or the end of the run stops the loop.
 */
#include "edge/registration_watch.h"

#include "core/app_state.h"
#include "core/held_process.h"
#include "edge/edge_texts.h"
#include "main_window_port/main_window_port.h"

namespace vextral {
namespace {

// The number is compared too, since a newer run may be current while this one's process still
// lives.
bool stillCurrent(AppState& app, const EdgeRun& run) {
    const std::shared_ptr<const EdgeRun> current = app.edgeRuns.current();
    return current && current->number == run.number && run.process && run.process->isRunning();
}

}  // namespace

std::optional<bool> registeredFromTimestamps(const ManagementReply& reply) {
    // A numeric 0 gives false and 1700000000 true; another kind gives nothing, which the watch
    // treats as not registered.
    if (!reply.answered() || reply.rows.empty() ||
        reply.rows.front().kindOf("last_super") != jsonKindNumber) {
        return std::nullopt;
    }
    return reply.rows.front().getNumber("last_super") != 0;
}

void watchRegistration(AppState& app, const RegistrationWatchServices& services,
                       const EdgeRun& run) {
    MainWindowPort& window = services.window;
    // Whether the failure shown is the watch's own, which a registration may take back; one the
    // edge reported on its output stands.
    bool failureShown = false;
    services.sleep(kRegistrationWaitMs);
    while (stillCurrent(app, run)) {
        const std::optional<bool> registered =
            registeredFromTimestamps(services.askEdge(run, ManagementAccess::Read, "timestamps"));
        // The run may end while askEdge waits, so the check at the loop's head is not enough here.
        app.edgeRuns.whileCurrent(run.number, [&] {
            const std::string status = window.text(Control::运行状态标签);
            if (registered.value_or(false)) {
                if (status == texts::kStatusConnecting ||
                    (failureShown && status == texts::kStatusConnectFailed)) {
                    window.setText(Control::运行状态标签, texts::kStatusConnected);
                }
            } else if (status == texts::kStatusConnecting) {
                // Not registered, or (the port silent) no success on the output either.
                window.setText(Control::运行状态标签, texts::kStatusConnectFailed);
                failureShown = true;
            }
        });
        if (registered.value_or(false)) {
            return;
        }
        // Polling goes on after a failure: an edge registering at 20 s shows failure at 15 s and
        // success at about 21 s.
        services.sleep(kRegistrationPollMs);
    }
}

}  // namespace vextral
