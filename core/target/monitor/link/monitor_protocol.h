// The text layer of the monitor protocol and the state the binary layer shares
// with it: one command at a time is built in the command buffer, sent as
// "(" command ")", and its reply frame read back through the receive chunk.
//
// One command at a time also when the link pumps events while it waits: a
// command is target work. The core's commands send a request and take its
// reply in one frame, inside an Exchange that holds the target's turn from
// before the frame is sent until the exchange's scope ends, however it ends.
// A handler that any pump runs below that (or below other target work) and
// begins a command of its own is refused with kErrExchangeUnderWay. Its
// primitives then send nothing, read nothing and leave the command buffer,
// the reply and the link state of the command under way as they were, so
// that one still gets its own reply.
//
// The exported primitives let a caller build a command in some calls, send
// it in another and take the reply in a later one (a macro program's INT 60
// to 64, or its binary frame ended by INT 72 with ")"). The command is owed
// its reply from its first part (the command's start, a binary frame's
// head): from then the caller keeps the target's turn (win::KeptTurn)
// across its calls, so a handler that a pump runs below it is refused as
// above, whether it would begin a command or move the link itself. The turn
// ends with the reply read or the exchange failed; with the caller's next
// command; when the caller has returned to the loop that delivered it or
// says it has ended (a macro program's end) without reading, and the reply
// is given up then: it stays on the link, which is brought back in step
// before the next command's frame goes, so that that command gets its own.
// The command is
// the caller's alone, and only until it is given up or replaced: a later
// send by the caller would repeat whatever the buffer holds by then and
// take its reply, so it is refused and sends nothing (refusedAsNotOwner).
#pragma once

#include "core/target/monitor/link/command_result.h"
#include "core/target/monitor/link/link_state.h"
#include "core/target/monitor/link/link_step.h"
#include "core/target/monitor/link/monitor_link.h"
#include "core/target/monitor/commands/monitor_state.h"
#include "core/target/monitor/link/reply_frame_reader.h"
#include "core/target/target_work_gate.h"
#include "platform/window/target_turn.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qel::core::monitor {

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
    // The most a monitor may send before the answer to a mark: the longest
    // replies it may still owe, their data escaped. More is a flood.
    static constexpr std::size_t kMostOwed = 320 * 1024;

    explicit MonitorProtocol(MonitorState& state);

    // The link is not owned; null puts the unbound link back.
    void setLink(MonitorLink* link);
    // A link that passes everything on to the one in place (one that counts
    // or records what goes): the same conversation goes on through it, so
    // nothing owed, read ahead or known of the target is forgotten.
    void placeInFront(MonitorLink* link) { link_ = link ? link : &unbound_; }
    MonitorLink& link() { return *link_; }
    void setTicks(TickSource ticks) { ticks_ = std::move(ticks); }

    // --- the exported primitives ---
    void sendCommand(std::uint16_t code);
    // A caller's own command, begun and sent through the exported
    // primitives: it belongs to the caller that began it, which alone may
    // send it, and only while it is under way (see refusedAsNotOwner).
    void sendCallersCommand(std::uint16_t code);
    std::optional<LinkState> sendCallersAction();
    void sendByte(char c);
    void sendHex(std::uint32_t value, int digits);
    // The link state after sending; none when nothing was sent, the link
    // having failed before or the caller not being allowed to use it.
    std::optional<LinkState> sendAction();
    CommandResult receiveState();
    char receiveByte();
    std::uint32_t receiveHex(int digits);
    std::uint32_t waitMsec(std::uint32_t milliseconds);

    // --- shared with the binary layer ---
    LinkState linkState() const { return nested() ? LinkState::Failed : linkState_; }
    void setLinkState(LinkState state) {
        if (!nested()) linkState_ = state;
    }
    std::string_view command() const { return {command_.data(), commandLength_}; }
    // False when an argument did not fit: such a command is never sent.
    bool commandComplete() const { return !commandOverflow_; }
    // Starts the deadline of the reply under way: the link's time-out,
    // counted from now and, once the reply has opened, again from each
    // arrival that brings a good part of a block, so that it bounds the
    // wait for the reply and the peer's silence in it, never the length of
    // a reply that comes, and a byte of noise now and then holds nothing.
    void startReplyDeadline();
    // One raw character of the reply under way, from the receive chunk,
    // refilled from the link; once the peer has been silent past the
    // deadline, none (16007). A late answer to a mark of ours is no part of
    // it.
    std::optional<char> readChar();
    // Sends a block; a failure records the link's error and fails the link.
    // `opens`: the block begins a frame, which goes only once the link is
    // in step (LinkStep); a link still in doubt fails the call there. A
    // send that failed puts the link in doubt: all of it may have gone.
    bool sendRaw(std::span<const char> data, bool opens = false);
    // What was read of the reply under way shows the link is not in step
    // (a time-out, a reply broken off or that does not fit): no later reply
    // is believed before the link has been brought back in step.
    void replyInDoubt();
    // The reply of the frame sent last came whole as its command asked.
    void replyBelieved() { step_.replyBelieved(); }
    // The debugging monitor's bank, which the probe does not read.
    void avoidBank(std::uint32_t bank) { step_.avoidBank(bank); }
    // Memory a byte dump read whole with the state "0": the probe reads it.
    void readable(std::uint32_t address, std::uint32_t count) { step_.readable(address, count); }
    // Probes sent to prove the link in step on this link so far.
    std::size_t probesSent() const { return step_.probesSent(); }
    // Answers a "!" from the monitor with a "!" of our own; the next
    // command proves the link in step first.
    bool answerNak();
    // The synchronisation mark: a "!" of ours, which the monitor answers
    // "!" once every reply it owed for the frames before it has gone. It is
    // no frame: nothing is owed for it, and its answer is no refusal.
    bool sendSync();
    // Reads up to the monitor's "!": with marks of ours unanswered, up to
    // the answer of the last (what comes before it is dropped, and once it
    // has come the link is in step); else up to any "!". Bounded by one
    // time-out from now, whatever arrives. False, with the link's error,
    // when it did not come: a stalled monitor answers later, and that "!",
    // where a reply may begin, is still taken as the answer.
    bool awaitSyncAnswer();
    // A reply frame read once, without re-sending: Complete, Failed, or Refused.
    ReplyRead readReplyOnce();
    const ReplyBuffer& reply() const { return reply_; }
    MonitorState& state() { return state_; }
    // Maps a reply's state character to its error; an unknown one is no reply.
    static CommandResult mapState(char state);

    // The command begun, or the frame going out now, is answered to the
    // delivery under way, which owes that reply, and keeps the turn, from
    // the command's first part until it has been read or given up. `whole`:
    // the frame's end goes too, so that its reply will lie in the link; a
    // command still being built or a frame sent in parts owes from its
    // first part, and only its last one asks for a reply.
    void oweReply(bool whole);
    // True for a caller that a pump below target work delivered (the
    // link's own wait included), or below a caller still under way whose
    // reply is owed: it may not use the link.
    bool nested() const;
    // The reply of the frame sent last has been read whole (a text reply
    // does so itself; the binary layer says so at its frame's end): nothing
    // is owed any more.
    void replyRead();
    // True, with the refusal recorded and nothing sent, when a caller of the
    // exported primitives would send a command that is not its own: it began
    // none, another command has replaced its own since (the core's, another
    // caller's), or it began it in a delivery that has since returned to its
    // loop, or before it said it had ended. Sent, that command would go again
    // and its reply be read as the caller's. The link then answers no reply
    // until the next command starts, and a reply still owed in it is dropped
    // now, so that the next command reads its own. False for a caller that
    // is refused anyway (a handler below the caller, a failed link).
    bool refusedAsNotOwner();
    // Commands begun so far: which one the buffer holds.
    std::uint64_t commandsBegun() const { return commandsBegun_; }
    // True while the reply of a frame sent by the exported primitives is
    // owed to a caller still under way. A STOP's own exchange would take
    // it: deferStop keeps the STOP until that reply has been read or given
    // up (true), and is false when nothing is owed.
    bool deferStop();

    // A client's raw block went to the link past the command layer: the
    // answers its frames owe are followed as the client reads them; until
    // they have all been read, or where they cannot be followed, the next
    // command brings the link in step first. Not `whole`: the send failed.
    void rawBlockSent(std::span<const char> data, bool whole);
    // The client read these bytes off the link itself.
    void rawBlockTaken(std::span<const char> data);

    // One request and its reply, in the frame of the command that sends it.
    class Exchange;

    // Keeps the command, reply and link state of the command that has just
    // been answered, whose reply its caller has still to take apart, while
    // one more command is sent (the stop a STOP given meanwhile asked for).
    class ExchangeAside;

private:
    // nested(), with the refusal recorded as the current error.
    bool refusedAsNested() const;
    bool owedUnderWay() const;
    // A reply owed to a caller that has returned or moved on is given up;
    // one not read at all stays on the link, which is no longer in step.
    void settleOwedReply();
    void sendDeferredStop();
    ReplyRead readReply();
    void append(char c);
    // What is left, in the link's milliseconds, of the reply's deadline and,
    // while the call's own bound holds, of that bound; none without a
    // deadline.
    std::optional<std::uint32_t> leftOfBound() const;
    // False once the bound has passed with nothing come that a receive
    // would bring without waiting past it.
    bool awaitArrivalWithinBound();
    // Bytes of a reply came: a good part of a block moves its deadline on.
    void cameTowardReply(std::size_t bytes);
    // readChar with the answers to our marks left in.
    std::optional<char> readArrivedChar();
    // Bytes have come that no read has taken yet.
    bool arrivedUnread() const;
    // Text reply data hold no frame mark and no control byte.
    static bool fitsTextReply(std::string_view data);

    class ChunkSource;
    class LinkCall;
    class StepWire;

    MonitorState& state_;
    UnboundLink unbound_;
    MonitorLink* link_;
    TickSource ticks_;
    // Exchanges alive; the outermost one's end gives up what is owed.
    int exchanges_ = 0;
    // The delivery that sent the frame whose reply is still to be read,
    // none when nothing is owed. Untouched: the whole frame has gone and no
    // part of its reply has been read yet (a text reply then lies whole in
    // the link); a frame of which only a part has gone has none to read.
    std::optional<win::DeliveryMark> owedTo_;
    bool owedUntouched_ = false;
    // Something went since the last reply was read to its end: given up,
    // that reply stays on the link.
    bool sentSinceRead_ = false;
    // The turn of the caller a reply is owed to, kept across its calls.
    win::KeptTurn splitTurn_;
    // The delivery whose caller began the command in the buffer through the
    // exported primitives; none for the core's own commands, and once given up.
    std::optional<win::DeliveryMark> callersCommand_;
    std::uint64_t commandsBegun_ = 0;
    // A STOP that came while a reply was owed to its caller: sent once that
    // reply has been read or given up.
    bool stopDeferred_ = false;

    LinkState linkState_ = LinkState::Failed;
    std::array<char, kCommandSize> command_{};
    std::size_t commandLength_ = 0;  // never more than kCommandSize - 1
    bool commandOverflow_ = false;
    bool replyPending_ = false;
    ReplyBuffer reply_;
    std::size_t replyPosition_ = 0;
    std::array<char, kChunkSize> chunk_{};
    std::size_t chunkCount_ = 0;
    std::size_t chunkPosition_ = 0;
    // The reply deadline: ticks when it was started or last moved on, and
    // the milliseconds of silence it allows; 0 allows any time (no reply
    // read of this command has started).
    std::uint32_t replyStart_ = 0;
    std::uint32_t replyAllowance_ = 0;
    // The reply's opening mark ("(" or "!") has come: from then on the
    // arrivals move the deadline on.
    bool replyOpened_ = false;
    // Bytes have come since the wait began.
    bool heardInWait_ = false;
    // Shared by the "!" and the checksum-error cases: a command is sent twice at most.
    int resendCount_ = 0;

    // Every command waits out at most one time-out of silence, whether
    // bringing the link in step or for its reply: once it has, it reads
    // only what has already come.
    bool silenceSpent_ = false;
    // Bytes arrived since the reply's deadline was last moved on.
    std::size_t sinceDeadline_ = 0;
    // When the command's first wait began: the bound of the whole call.
    std::optional<std::uint32_t> callBegun_;
    // A refusal was answered: the next command proves the link first.
    bool refusalAnswered_ = false;
    // The link is being proven in step: the call's bound holds, whatever
    // arrives.
    bool probing_ = false;
    LinkStep step_;
};

// Holds the target's turn from before the request is sent until the scope
// that took its reply ends: on every path out of it, an early return on a
// bad reply included, the turn ends and nothing stays owed. A STOP given
// meanwhile is sent, if at all, as it ends. False for a caller that may not
// use the link; the primitives then send and read nothing.
class MonitorProtocol::Exchange {
public:
    explicit Exchange(MonitorProtocol& protocol);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    explicit operator bool() const { return taken_; }

private:
    MonitorProtocol& protocol_;
    // None for a refused caller, which takes nothing. Ends after the
    // destructor's body: a STOP sent at its end finds nothing owed.
    std::optional<win::TargetTurn> turn_;
    bool taken_ = false;
};

class MonitorProtocol::ExchangeAside {
public:
    explicit ExchangeAside(MonitorProtocol& protocol);
    ~ExchangeAside();
    ExchangeAside(const ExchangeAside&) = delete;
    ExchangeAside& operator=(const ExchangeAside&) = delete;

private:
    MonitorProtocol& p_;
    const LinkState linkState_;
    const std::array<char, kCommandSize> command_;
    const std::size_t commandLength_;
    const bool commandOverflow_;
    const bool replyPending_;
    const ReplyBuffer reply_;
    const std::size_t replyPosition_;
    const std::uint32_t replyStart_;
    const std::uint32_t replyAllowance_;
    const bool replyOpened_;
    const int resendCount_;
    const std::int32_t commandInProgress_;
    const std::optional<win::DeliveryMark> callersCommand_;
};

}  // namespace qel::core::monitor
