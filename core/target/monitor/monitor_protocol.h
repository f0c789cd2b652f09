// The text layer of the monitor protocol and the state the binary layer shares
// with it: one command at a time is built in the command buffer, sent as
// "(" command ")", and its reply frame read back through the receive chunk.
//
// One command at a time also when the link pumps events while it waits: a
// command is target work, and holds the target's turn from the moment its
// frame is sent until its reply has been read. A handler that any pump runs
// below that (or below other target work) and begins a command of its own
// is refused with kErrExchangeUnderWay. Its primitives then send nothing,
// read nothing and leave the command buffer, the reply and the link state
// of the command under way as they were, so that one still gets its own
// reply.
#pragma once

#include "core/target/monitor/monitor_link.h"
#include "core/target/monitor/monitor_state.h"
#include "core/target/monitor/reply_frame_reader.h"
#include "core/target/target_work_gate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace qel::core::monitor {

// Link state values: what the next primitive may still do.
inline constexpr std::int32_t kLinkReady = 1;
inline constexpr std::int32_t kLinkFailed = 0;
inline constexpr std::int32_t kLinkInterrupted = -1;  // "!" during a binary exchange

// Result characters of the command functions beyond the monitor's own states.
inline constexpr char kNoReply = '{';
inline constexpr char kBinaryRefused = '|';

inline constexpr std::uint32_t kErrFrameMark = 16315;   // wrong opening or closing mark
inline constexpr std::uint32_t kErrSecondNak = 16316;   // "!" twice
inline constexpr std::uint32_t kErrChecksumTwice = 16232;
// A command begun while another exchange is under way.
inline constexpr std::uint32_t kErrExchangeUnderWay = kErrTargetWorkUnderWay;

// Milliseconds of the system tick count, and a short pause between looks at it.
struct TickSource {
    std::function<std::uint32_t()> now;
    std::function<void()> pause;
};
TickSource systemTicks();

class MonitorProtocol {
public:
    static constexpr std::size_t kCommandSize = 1024;  // including a terminating zero
    static constexpr std::size_t kChunkSize = 2048;

    explicit MonitorProtocol(MonitorState& state);

    // The link is not owned; null puts the unbound link back.
    void setLink(MonitorLink* link);
    MonitorLink& link() { return *link_; }
    void setTicks(TickSource ticks) { ticks_ = std::move(ticks); }

    // --- the exported primitives ---
    void sendCommand(std::uint16_t code);
    void sendByte(char c);
    void sendHex(std::uint32_t value, int digits);
    // The link state after sending, or kNoReply without sending after a failure.
    std::int32_t sendAction();
    char receiveState();
    char receiveByte();
    std::uint32_t receiveHex(int digits);
    std::uint32_t waitMsec(std::uint32_t milliseconds);

    // --- shared with the binary layer ---
    std::int32_t linkState() const { return nested() ? kLinkFailed : linkState_; }
    void setLinkState(std::int32_t state) {
        if (!nested()) linkState_ = state;
    }
    std::string_view command() const { return {command_.data(), commandLength_}; }
    // False when an argument did not fit: such a command is never sent.
    bool commandComplete() const { return !commandOverflow_; }
    // Starts the one deadline a reply must arrive within, whatever the peer
    // sends meanwhile: the link's time-out, counted from now.
    void startReplyDeadline();
    // One raw character from the receive chunk, refilled from the link; once
    // the reply's deadline has passed, none (16007).
    std::optional<char> readChar();
    // Sends a block; a failure records the link's error and fails the link.
    bool sendRaw(std::span<const char> data);
    // Answers a "!" from the monitor with a "!" of our own.
    bool answerNak();
    // A reply frame read once, without re-sending: Complete, LinkFailed, or Nak.
    FrameRead readReplyOnce();
    const ReplyBuffer& reply() const { return reply_; }
    MonitorState& state() { return state_; }
    // Maps a reply's state character to its error; unknown ones become kNoReply.
    static char mapState(char state);

    // True for a caller that runs inside the link's call of another
    // exchange, or that a pump below target work delivered: it may not use
    // the link.
    bool nested() const;
    // True between commands: no frame waits for its reply, no call into
    // the link runs. A command may be sent aside (ExchangeAside).
    bool idle() const { return linkCalls_ == 0 && !exchange_; }
    // The command's reply has been read whole (a text reply does so itself;
    // the binary layer says so at its frame's end): its turn ends. Ending it
    // may send the stop a STOP asked for, a command of its own, so the turn
    // is taken out of here before it ends.
    void endExchange();

    // Keeps the command, reply and link state of the command that has just
    // been answered, whose reply its caller has still to take apart, while
    // one more command is sent (the stop a STOP given meanwhile asked for).
    class ExchangeAside;

private:
    enum class ReplyOutcome { Success, SendAgain, Failure };
    // nested(), with the refusal recorded as the current error.
    bool refusedAsNested() const;
    ReplyOutcome readReply();
    void append(char c);

    class ChunkSource;
    class LinkCall;

    MonitorState& state_;
    UnboundLink unbound_;
    MonitorLink* link_;
    TickSource ticks_;
    // Calls into the link under way: anything that runs meanwhile was let
    // through by the link's own wait.
    int linkCalls_ = 0;
    // The turn of the exchange under way: from its frame sent to its reply
    // read. Ending it may send the stop a STOP asked for, a command of its
    // own: it is taken out of here before it ends (endExchange).
    std::unique_ptr<win::TargetTurn> exchange_;

    std::int32_t linkState_ = kLinkFailed;
    std::array<char, kCommandSize> command_{};
    std::size_t commandLength_ = 0;  // never more than kCommandSize - 1
    bool commandOverflow_ = false;
    bool replyPending_ = false;
    ReplyBuffer reply_;
    std::size_t replyPosition_ = 0;
    std::array<char, kChunkSize> chunk_{};
    std::size_t chunkCount_ = 0;
    std::size_t chunkPosition_ = 0;
    // The reply deadline: ticks when it was started, and milliseconds it
    // allows; 0 allows any time (no reply read of this command has started).
    std::uint32_t replyStart_ = 0;
    std::uint32_t replyAllowance_ = 0;
    // Shared by the "!" and the checksum-error cases: a command is sent twice at most.
    int resendCount_ = 0;
};

class MonitorProtocol::ExchangeAside {
public:
    explicit ExchangeAside(MonitorProtocol& protocol);
    ~ExchangeAside();
    ExchangeAside(const ExchangeAside&) = delete;
    ExchangeAside& operator=(const ExchangeAside&) = delete;

private:
    MonitorProtocol& p_;
    const std::int32_t linkState_;
    const std::array<char, kCommandSize> command_;
    const std::size_t commandLength_;
    const bool commandOverflow_;
    const bool replyPending_;
    const ReplyBuffer reply_;
    const std::size_t replyPosition_;
    const std::uint32_t replyStart_;
    const std::uint32_t replyAllowance_;
    const int resendCount_;
    const std::int32_t commandInProgress_;
};

}  // namespace qel::core::monitor
