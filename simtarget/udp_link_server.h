#pragma once
// The LAN emulator link: data port P and query port P + 1 on 127.0.0.1, the
// protocol itself in LanEmulator.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system/unique_fd.h"
#include "simtarget/lan_emulator.h"

namespace qel::sim {

class UdpLinkServer {
public:
    // Port 0 picks a free pair of neighbouring ports.
    static std::optional<UdpLinkServer> open(uint16_t port, std::string& error);

    uint16_t port() const { return port_; }
    // Serves until `stopFd` becomes readable; false on a socket error.
    bool serve(LanEmulator& emulator, int stopFd, std::string& error);

private:
    UdpLinkServer(system::UniqueFd data, system::UniqueFd query, uint16_t port)
        : data_(std::move(data)), query_(std::move(query)), port_(port) {}

    system::UniqueFd data_;
    system::UniqueFd query_;
    uint16_t port_ = 0;
};

}  // namespace qel::sim
