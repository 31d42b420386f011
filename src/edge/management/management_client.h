#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "edge/management/management_reply.h"
#include "edge/management/management_request.h"

namespace vextral {

struct EdgeRun;

// Where the edge of a run answers, and its password: the options it was started with name the
// port, and the password unless the launcher gave the edge the run's own.
ManagementTarget managementTargetOf(const EdgeRun& run);

// A request's whole time: from sending it until its "end".
inline constexpr int kManagementTimeLimitMs = 1000;

// One request's way to the edge's management port on 127.0.0.1: a datagram out, datagrams back
// from that port only, all within the time limit the channel was opened with.
class ManagementChannel {
  public:
    enum class Receipt { Datagram, TimeUp, Refused };

    virtual ~ManagementChannel() = default;
    virtual bool send(std::string_view datagram) = 0;
    // The next datagram; TimeUp once the time limit has passed, Refused when nothing listens on
    // the port.
    virtual Receipt receive(std::string& datagram) = 0;
};

// Opens a channel to the port with the time limit in milliseconds; null when it cannot.
using ManagementChannelOpener =
    std::function<std::unique_ptr<ManagementChannel>(std::uint16_t port, int timeLimitMs)>;

// Asks the edge's management port: each request under a fresh tag, on a channel of its own.
// Safe on any thread; never waits past the time limit.
class ManagementClient {
  public:
    // Tags count up from `firstTag`.
    ManagementClient(ManagementChannelOpener open, std::uint32_t firstTag)
        : open_(std::move(open)), nextTag_(firstTag) {}

    // Asks the edge of the run: on the port of the options it was started with, with the
    // password they name or else the run's own.
    ManagementReply ask(const EdgeRun& run, ManagementAccess access, std::string_view command);

  private:
    ManagementChannelOpener open_;
    std::atomic<std::uint32_t> nextTag_;
};

// Asks the management port of an edge run's edge (see ManagementClient::ask).
using AskEdge = std::function<ManagementReply(const EdgeRun& run, ManagementAccess access,
                                              std::string_view command)>;

}  // namespace vextral
