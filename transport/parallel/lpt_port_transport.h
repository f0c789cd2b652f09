// The parallel port driven register by register (kinds 6 to 10 where no
// port driver serves the base): the IEEE 1284 negotiation, transfer and
// termination phases for the EPP, ECP, byte and nibble modes, and the
// detection of the best mode. The semaphore "parlexDLL_LPT_9X_Semaphore"
// keeps other processes off the port.
#pragma once

#include "platform/device/port_io.h"
#include "platform/ipc/named_semaphore.h"
#include "transport/deadline.h"
#include "transport/pumping_wait.h"
#include "transport/transport.h"

#include <functional>
#include <optional>

namespace qel::transport {

inline constexpr const char* kLptPortSemaphoreName = "parlexDLL_LPT_9X_Semaphore";

class LptPortTransport final : public Transport {
public:
    // How often a bounded wait reads the status before it gives up.
    static constexpr int kBoundedPolls = 65536;

    LptPortTransport();
    ~LptPortTransport() override;

    // kind 6 EPP, 7 ECP, 8 byte, 9 nibble, 10 the best mode found; number:
    // the port base.
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    int Send(const char* data, int length) override;
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    int SetTimeOut(int seconds) override;

    // Bounded waits and the pause after a refusal read the status this many
    // times, and for one time-out at most: on a port on the bus that many
    // reads pass in a moment, but every read here is a round trip to the
    // port device, and so many of them would last several time-outs. Tests
    // shorten them.
    void setBoundedPolls(int polls) { boundedPolls_ = polls; }

    // The transfer state (see state_).
    int state() const { return state_; }

private:
    enum State { kCompatibleNibble = 0, kCompatibleByte = 1, kEpp = 2, kEcp = 3, kByteReverse = 4, kNibbleReverse = 5 };

    // True when the last register access went unanswered: the port device
    // silent past the time-out. Every wait ends there, as does the transfer:
    // the wait has already lasted the time-out, and every further access
    // would find the device as silent.
    bool silent() const;
    std::uint8_t status();
    void clearEppTimeOut();
    std::uint8_t controlLevels();
    void control(std::uint8_t levels);
    std::uint8_t extendedControl();
    void extendedControl(std::uint8_t value);
    bool boundedWait(const std::function<bool(std::uint8_t)>& statusTest);
    // Where a bounded wait or the pause ends at the latest.
    Deadline boundedDeadline() const;
    // Until the test passes or the time-out; only a wait for a block's first
    // byte may end on a STOP, every handshake runs to its end.
    bool timedWait(const std::function<bool()>& test, OnStop onStop = OnStop::GoesOn);
    bool timedStatusWait(const std::function<bool(std::uint8_t)>& statusTest, OnStop onStop = OnStop::GoesOn);

    int detect();
    // Negotiates the mode of a kind 6 to 9 as the open does and sets state_.
    bool enterMode(int kind);
    // Before a send, after an access went unanswered: the peripheral is
    // brought back to the mode of the open from wherever the handshake was
    // left; what it holds for the host stays for the next receive.
    bool settle();
    int sendBytes(const std::uint8_t* bytes, int total);
    bool ecpPresent();
    bool eppPresent();
    bool negotiate(std::uint8_t request);
    void terminate(bool nibble);
    bool toEcpReverse();
    bool toEcpForward();
    // Reads and drops what the FIFO holds, at most a bounded wait's worth.
    void drainFifo();
    bool dataAnnounced();
    std::optional<std::uint8_t> receiveReverseByte();
    int receiveEcp(std::uint8_t* out, int length);

    // Semantics of the fields:
    // semaphore_: held from a successful open to the close (lockHeld_).
    std::optional<ipc::NamedSemaphore> semaphore_;
    bool lockHeld_ = false;
    // port_: the registers from base_; none while closed.
    std::optional<device::PortIo> port_;
    std::uint32_t base_ = 0;
    // state_: 0 compatible after nibble set-up, 1 compatible after byte
    //   set-up, 2 EPP, 3 ECP, 4 byte-mode reverse, 5 nibble-mode reverse.
    int state_ = kCompatibleNibble;
    // received_: bytes taken by the receive in progress.
    int received_ = 0;
    int boundedPolls_ = kBoundedPolls;
};

}  // namespace qel::transport
