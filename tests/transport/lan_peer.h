// A LAN emulator played by the test: the data port and the query port next
// to it on 127.0.0.1, answered by a function the test gives, from a thread of
// its own. Every datagram heard is kept in order.
#pragma once

#include "transport/udp/lan_datagram.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qel::testing {

using Datagram = std::vector<std::uint8_t>;

struct HeardDatagram {
    bool query = false;  // on the query port
    Datagram bytes;
    transport::lan::Header header() const { return transport::lan::decode(bytes).value_or(transport::lan::Header{}); }
};

class LanPeer {
public:
    using Answer = std::function<std::vector<Datagram>(const HeardDatagram&)>;

    // Answers connect, disconnect, a query (not in use) and data fragments
    // with their done codes, a request for data with a wait and a poll with
    // nothing yet. Tests wrap it to change what they look at.
    static std::vector<Datagram> plainAnswers(const HeardDatagram& heard);

    explicit LanPeer(Answer answer = plainAnswers);
    ~LanPeer();
    LanPeer(const LanPeer&) = delete;
    LanPeer& operator=(const LanPeer&) = delete;

    int port() const { return port_; }
    // What the peer's thread has heard so far; with `atLeast`, once it has
    // heard that many (what the link sent may still be on its way to the
    // thread), or what it heard within kHeardWait.
    std::vector<HeardDatagram> heard(std::size_t atLeast = 0) const;
    // Heard datagrams of one code on the data port, as above.
    std::vector<HeardDatagram> heardOf(std::uint8_t code, std::size_t atLeast = 0) const;

    static constexpr std::chrono::seconds kHeardWait{20};

private:
    void serve();

    int data_ = -1;
    int query_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    Answer answer_;
    mutable std::mutex mutex_;
    mutable std::condition_variable heardMore_;
    std::vector<HeardDatagram> heard_;
    std::thread thread_;
};

// An answer datagram of a code and sequence number, with an optional payload.
Datagram lanAnswer(std::uint8_t code, std::uint16_t sequence, std::size_t payloadBytes = 0, std::uint8_t fill = 0);

}  // namespace qel::testing
