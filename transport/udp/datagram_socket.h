// One IPv4 UDP socket connected to one peer at a time, read with a bounded
// wait. A connected socket also hears the peer's "port unreachable", so a
// peer that has gone away shows as a receive error rather than silence.
#pragma once

#include "platform/system/unique_fd.h"
#include "transport/pumping_wait.h"

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::transport {

class DatagramSocket {
public:
    enum class Heard { Datagram, Silence, Error, Stopped };
    struct Received {
        Heard heard = Heard::Silence;
        // The datagram's whole size, also when it was longer than the buffer.
        std::size_t size = 0;
    };

    bool open();
    void close() { fd_.reset(); }
    explicit operator bool() const { return static_cast<bool>(fd_); }

    bool connectTo(const sockaddr_in& peer);
    // Waits until a datagram can be sent, at most `limit`. Asked only of a
    // socket just made, which holds nothing yet and so answers at once: the
    // wait needs no pump.
    bool waitWritable(std::chrono::milliseconds limit);
    bool setReceiveTimeOut(std::chrono::milliseconds timeOut);
    // The whole datagram or false.
    bool send(std::span<const std::uint8_t> datagram);
    // Waits up to `wait` for one datagram, keeping the message pump going,
    // and reads at most buffer.size() of it; a wait that fails counts as
    // silence, one that a STOP ended is Stopped.
    Received receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait, OnStop onStop);

private:
    system::UniqueFd fd_;
};

}  // namespace qel::transport
