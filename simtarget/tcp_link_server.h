#pragma once
// The LAN link: one TCP client at a time on 127.0.0.1. While a client is
// connected the listening socket is closed, so further connections are
// refused outright, as a board that is in use refuses them.

#include <cstdint>
#include <optional>
#include <string>

#include "simtarget/monitor_session.h"
#include "platform/system/spin_before_sleep.h"
#include "platform/system/unique_fd.h"
#include "platform/system/write_all.h"

namespace qel::sim {

class TcpLinkServer {
public:
    // Port 0 picks a free port.
    static std::optional<TcpLinkServer> open(uint16_t port, std::string& error);

    uint16_t port() const { return port_; }
    // Serves clients until `stopFd` becomes readable; false on a socket error.
    bool serve(MonitorSession& session, int stopFd, std::string& error);

private:
    explicit TcpLinkServer(system::UniqueFd listener, uint16_t port) : listener_(std::move(listener)), port_(port) {}
    static system::UniqueFd listen(uint16_t port, std::string& error);
    // Talks to one client; true when it left, false when shutdown came first.
    static bool serveClient(int client, MonitorSession& session, int stopFd);

    system::UniqueFd listener_;
    uint16_t port_ = 0;
};

}  // namespace qel::sim
