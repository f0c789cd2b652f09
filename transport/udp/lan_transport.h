// The LAN emulator link (kind 2): blocks cut into numbered datagrams over
// UDP, each repeated until the emulator acknowledges it. Before connecting it
// asks the emulator's query port (data port + 1) whether another front end
// holds it, and takes it over only when the person agrees.
#pragma once

#include "transport/transport.h"
#include "transport/udp/datagram_socket.h"
#include "transport/udp/lan_datagram.h"

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace qel::transport {

class LanTransport final : public Transport {
public:
    static constexpr int kDefaultTries = 15;
    static constexpr int kCloseTries = 2;
    static constexpr std::chrono::milliseconds kTryWait{1000};

    LanTransport();
    ~LanTransport() override;

    // text: dotted IPv4 address or host name; number: the data port (1 to
    // 65534, the query port being the next one).
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    // Fragments of 452 bytes, each acknowledged; 16013 when one is not.
    int Send(const char* data, int length) override;
    // At most `length` bytes of one datagram; what is left of it is served
    // by the next receives before another is asked for.
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    // The number of tries of every exchange, one try waiting tryWait().
    int SetTimeOut(int seconds) override;

    // The wait of one try, below the second the emulator is given; tests
    // shorten it to lose less time to deliberate silence.
    void setTryWait(std::chrono::milliseconds wait) { tryWait_ = wait; }
    std::uint16_t sequence() const { return sequence_; }
    void setSequence(std::uint16_t sequence) { sequence_ = sequence; }

private:
    enum class Answer { Datagram, Silence, Error, Stopped };
    struct Heard {
        Answer answer = Answer::Silence;
        lan::Header header{};
        std::size_t size = 0;
    };

    bool openSocket(const char* host, int port);
    // Free: the emulator is this front end's (no other held it, or it was
    // taken over); InUse: another front end holds it and keeps it.
    enum class Queried { Free, InUse, Failed };
    Queried query();
    bool askToTakeOver(const lan::QueryAnswer& answer);
    // Sends the datagram and waits for its answer, try by try: a silent try
    // sends again, a stale answer is passed over within its try, and the
    // `working` answer waits again without using a try, for at most one link
    // time-out. The answer that ends it, or none (also when a STOP ended a
    // wait that may end on one).
    std::optional<lan::Header> request(const std::vector<std::uint8_t>& datagram, std::uint8_t working,
                                       OnStop onStop = OnStop::GoesOn);
    // One acknowledged exchange of a datagram whose answers are known.
    bool exchange(const std::vector<std::uint8_t>& datagram);
    // Waits one try for a datagram of a valid size (at least `minimum`, at
    // most 470 bytes) into received_; others count as silence.
    Heard listen(std::size_t minimum = lan::kHeaderSize, OnStop onStop = OnStop::GoesOn);
    // As listen, until the try's own deadline.
    Heard listenUntil(const Deadline& tryEnds, std::size_t minimum, OnStop onStop);
    // A data answer to a request given up is the emulator's reply stream
    // going on: it took those bytes from its output when it answered, and
    // sends them no more. Its payload is kept, once, for the receives to
    // come; repeats of it and answers to other exchanges are stale.
    void keepLate(const lan::Header& header);
    void giveUp(std::uint16_t request);
    void forgetLate();
    // One poll exchange: whether the emulator said it has data.
    bool pollReady();
    bool connectData();
    bool connectQuery();
    int tries() const { return timeOut_ > 0 ? timeOut_ : 0; }
    // How long still-working and wait answers may hold an exchange.
    std::chrono::milliseconds reArmLimit() const { return tryWait_ * tries(); }

    // Semantics of the fields:
    // socket_: connected to the data port while open; to the query port
    //   only during the query and take-over. Closed when not open.
    DatagramSocket socket_;
    // data_, query_: the emulator's two ports.
    sockaddr_in data_{};
    sockaddr_in query_{};
    // sequence_: the number of the latest exchange; 0 at connect, raised by
    //   every send fragment, receive, poll and disconnect; wraps at 16 bits.
    std::uint16_t sequence_ = 0;
    // received_: the datagram last heard (at most 470 bytes are kept).
    std::vector<std::uint8_t> received_;
    // held_, heldAt_: the part of the last data datagram no receive has taken yet.
    std::vector<std::uint8_t> held_;
    std::size_t heldAt_ = 0;
    // givenUp_: numbers of requests for data that ended without their data,
    //   oldest first; the emulator answers in order, so an answer to the
    //   exchange under way ends the wait for all of them.
    std::deque<std::uint16_t> givenUp_;
    // late_: payloads of late data answers, in the order they came, not yet
    //   served; they come before any data asked for later.
    std::vector<std::uint8_t> late_;
    std::chrono::milliseconds tryWait_ = kTryWait;
};

}  // namespace qel::transport
