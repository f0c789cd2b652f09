#pragma once
// The LAN emulator's side of the UDP protocol, without sockets: datagrams in,
// answer datagrams out. It keeps one front end at a time, feeds data
// fragments into the monitor session, holds the monitor's replies until the
// front end asks for them (at most 452 bytes per answer) and repeats its last
// answer when the front end repeats a datagram, so a lost answer never loses
// or repeats a byte. The fault mode exercises the front end's recovery.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "simtarget/monitor_session.h"

namespace qel::sim {

struct LanPeer {
    uint32_t ipv4 = 0;  // as a number: 127.0.0.1 is 0x7F000001
    uint16_t port = 0;
    bool operator==(const LanPeer&) const = default;
};

using Datagrams = std::vector<std::vector<uint8_t>>;

class LanEmulator {
public:
    // With `faults`: some answers are dropped once, some sent twice, some data
    // fragments answered "still working" three times first, and take-over is
    // refused.
    LanEmulator(MonitorSession& session, bool faults) : session_(session), faults_(faults) {}

    Datagrams onData(std::span<const uint8_t> datagram, const LanPeer& from);
    Datagrams onQuery(std::span<const uint8_t> datagram, const LanPeer& from);

    const std::optional<LanPeer>& frontEnd() const { return frontEnd_; }

private:
    Datagrams answerOnce(std::vector<uint8_t> answer);
    Datagrams fresh(uint16_t sequence, std::vector<uint8_t> answer, Datagrams before = {});
    void release();

    MonitorSession& session_;
    const bool faults_;
    // frontEnd_: the peer that connected; none before a connect, after a
    //   disconnect and after a take-over.
    std::optional<LanPeer> frontEnd_;
    // lastSequence_, lastAnswer_: the newest exchange answered, repeated when
    //   the front end repeats its datagram; older numbers are ignored.
    uint16_t lastSequence_ = 0;
    std::vector<uint8_t> lastAnswer_;
    // output_: monitor replies not yet fetched by a request-data.
    std::string output_;
    // answers_: fresh answers so far, the clock of the fault mode.
    uint32_t answers_ = 0;
};

}  // namespace qel::sim
