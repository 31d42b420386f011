#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "edge/management/management_client.h"
#include "edge/stop_sequence.h"

namespace vextral {

struct AppState;
struct EdgeRun;
class MainWindowPort;
class SettingsStore;

// The run's jobs, each on a worker thread of its own, wired to the machine: the connect request,
// the stop sequence, the output monitor, the connection watch and the status watch's tick. They
// show their progress through a main-window port: the window itself in the portable program, the
// core's view in the service.
//
// Workers are never joined: like AppState, the jobs object lives until the process ends.
class EdgeJobs {
  public:
    EdgeJobs(AppState& app, MainWindowPort& window, SettingsStore& settings);
    EdgeJobs(const EdgeJobs&) = delete;
    EdgeJobs& operator=(const EdgeJobs&) = delete;

    // 加载图标 shows while each runs; no second connect starts while one works.
    void startConnectRequest();
    // For the run of this number, the current one when the stop was asked for.
    void startStopSequence(StopPurpose purpose, std::uint64_t runNumber);
    // False when no thread could be started.
    bool startOutputMonitor(std::shared_ptr<const EdgeRun> run);
    bool startConnectionWatch(std::shared_ptr<const EdgeRun> run);
    // A tick of the status watch: adopts an edge left running (unless `lookForEdgeLeftRunning`
    // is false: the processes are not listed), notices one that ended.
    void statusTick(bool lookForEdgeLeftRunning = true);
    // Asks the management port of a run's edge.
    AskEdge askEdge();
    // The TAP adapter and the signal tool, at start-up: the message of a failure that must end
    // the program, empty when all went well.
    std::string_view prepareCompanions();

  private:
    // A connect or a stop on a worker thread of its own, with 加载图标 shown until the job ends it.
    // When no thread can be started, 加载图标 and 开始按钮 come back at once.
    void startEdgeJob(std::function<void()> job);

    AppState& app_;
    MainWindowPort& window_;
    SettingsStore& settings_;
    ManagementClient management_;
};

}  // namespace vextral
