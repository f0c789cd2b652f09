#include "core/target/monitor/link/monitor_protocol.h"
#include "core/target/monitor/link/step_wire.h"

#include "core/target/error_state.h"
#include "core/target/monitor/link/monitor_state_table.h"
#include "platform/window/target_turn.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace qel::core::monitor {

TickSource systemTicks() {
    return {
        [] {
            using namespace std::chrono;
            return static_cast<std::uint32_t>(
                duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
    };
}

namespace {
// Bytes that move a reply's deadline on: what a slow link brings well
// within a time-out, far more than noise now and then.
constexpr std::size_t kMovesDeadline = 64;
// The rest of a text reply longer than the buffer: the longest a monitor
// sends is a few lines.
constexpr std::size_t kMaxTextRest = 4 * ReplyBuffer::kSize;
}  // namespace

class MonitorProtocol::ChunkSource final : public CharSource {
public:
    explicit ChunkSource(MonitorProtocol& protocol) : protocol_(protocol) {}
    std::optional<char> next() override { return protocol_.readChar(); }

private:
    MonitorProtocol& protocol_;
};

// A call into the link: target work for its length, so that a command
// begun by a handler its wait lets through is refused. What such a command
// raises is its own: the current error is as it was before.
class MonitorProtocol::LinkCall {
public:
    LinkCall() : saved_(errorState()) {}
    ~LinkCall() { saved_.restore(errorState()); }
    LinkCall(const LinkCall&) = delete;
    LinkCall& operator=(const LinkCall&) = delete;

private:
    const SavedErrorState saved_;
    const win::TargetTurn turn_;
};

bool MonitorProtocol::owedUnderWay() const {
    return owedTo_ && splitTurn_.held() && win::deliveryUnderWay(*owedTo_);
}

bool MonitorProtocol::nested() const {
    if (win::turnRefusedHere()) return true;
    return owedUnderWay() && win::deliveryDepth() > owedTo_->depth;
}

bool MonitorProtocol::refusedAsNested() const {
    if (!nested()) return false;
    errorState().setError(kErrExchangeUnderWay);
    win::noteKeptFromTarget();
    return true;
}

MonitorProtocol::MonitorProtocol(MonitorState& state)
    : state_(state), link_(&unbound_), ticks_(systemTicks()) {}

void MonitorProtocol::setLink(MonitorLink* link) {
    link_ = link ? link : &unbound_;
    // A reply owed on the link that went is not on this one, nor is the rest
    // of a broken exchange.
    owedTo_.reset();
    owedUntouched_ = false;
    chunkCount_ = chunkPosition_ = 0;
    silenceSpent_ = false;
    refusalAnswered_ = false;
    step_.reset();
    splitTurn_.release();
}

MonitorProtocol::Exchange::Exchange(MonitorProtocol& protocol) : protocol_(protocol) {
    if (protocol_.nested()) return;
    turn_.emplace();
    taken_ = bool(*turn_);
    if (taken_) ++protocol_.exchanges_;
}

MonitorProtocol::Exchange::~Exchange() {
    if (!taken_ || --protocol_.exchanges_ > 0) return;
    if (std::exchange(protocol_.refusalAnswered_, false)) protocol_.step_.doubt();
    // What of its reply was not read is given up with it.
    if (protocol_.owedTo_ && protocol_.sentSinceRead_) protocol_.step_.doubt();
    protocol_.owedTo_.reset();
    protocol_.owedUntouched_ = false;
    protocol_.splitTurn_.release();
}

void MonitorProtocol::sendDeferredStop() {
    if (std::exchange(stopDeferred_, false)) win::requestStop();
}

void MonitorProtocol::oweReply(bool whole) {
    if (nested()) return;
    // The turn is the caller's until the reply has been read or given up,
    // across its calls: what a pump delivers between them finds the target
    // busy, whether it would begin a command or move the link itself.
    splitTurn_.keep();
    owedTo_ = win::currentDelivery();
    owedUntouched_ = whole;
}

void MonitorProtocol::replyRead() {
    // A handler refused below the caller ends nothing of its exchange.
    if (nested()) return;
    owedTo_.reset();
    owedUntouched_ = false;
    sentSinceRead_ = false;
    splitTurn_.release();
    sendDeferredStop();
}

bool MonitorProtocol::refusedAsNotOwner() {
    if (nested() || (linkState_ != LinkState::Ready && linkState_ != LinkState::Interrupted)) return false;
    if (callersCommand_ && callersCommand_->depth == win::deliveryDepth() &&
        win::deliveryUnderWay(*callersCommand_))
        return false;
    settleOwedReply();
    callersCommand_.reset();
    linkState_ = LinkState::Failed;
    errorState().setError(kErrExchangeUnderWay);
    return true;
}

bool MonitorProtocol::deferStop() {
    if (!owedUnderWay()) return false;
    stopDeferred_ = true;
    return true;
}

void MonitorProtocol::settleOwedReply() {
    if (!owedTo_) return;
    // Its reply stays on the link, or the rest of it.
    if (sentSinceRead_) step_.doubt();
    owedTo_.reset();
    owedUntouched_ = false;
    sendDeferredStop();
}

void MonitorProtocol::sendCommand(std::uint16_t code) {
    if (refusedAsNested()) return;
    settleOwedReply();
    // Whoever began the command in the buffer, this one replaces it.
    callersCommand_.reset();
    ++commandsBegun_;
    linkState_ = LinkState::Ready;
    state_[MonitorState::CommandInProgress] = 1;
    command_[0] = static_cast<char>(code >> 8);
    command_[1] = static_cast<char>(code & 0xFF);
    commandLength_ = 2;
    command_[commandLength_] = '\0';
    commandOverflow_ = false;
    replyPending_ = false;
    // A refusal answered: the "!" may have been noise, its frame answered
    // as well as the one sent again, or the monitor may answer our "!":
    // what follows that exchange is not known to be in step.
    // Inside an exchange a retry of the same command goes on: the doubt
    // falls at the exchange's end.
    if (exchanges_ == 0 && std::exchange(refusalAnswered_, false)) step_.doubt();
    // What has come is line noise where the link is in step; where it is
    // not, it is read as the link is proven in step (a probe's answer may
    // be in it).
    if (step_.inStep() && !step_.marksUnanswered()) chunkCount_ = chunkPosition_ = 0;
    silenceSpent_ = false;
    callBegun_.reset();
    resendCount_ = 0;
    // The last command's deadline says nothing about this one's reply.
    replyAllowance_ = 0;
    // Owed from its first part: a command begun between the caller's calls
    // would replace this one in the buffer and take its reply.
    oweReply(false);
}

void MonitorProtocol::sendCallersCommand(std::uint16_t code) {
    sendCommand(code);
    if (!nested()) callersCommand_ = win::currentDelivery();
}

std::optional<LinkState> MonitorProtocol::sendCallersAction() {
    if (refusedAsNotOwner()) return std::nullopt;
    return sendAction();
}

void MonitorProtocol::append(char c) {
    // A command that does not fit is marked rather than cut: a cut command
    // would still be a valid frame that does something else.
    if (commandLength_ + 1 >= kCommandSize) {
        commandOverflow_ = true;
        return;
    }
    command_[commandLength_++] = c;
    command_[commandLength_] = '\0';
}

void MonitorProtocol::sendByte(char c) {
    if (!nested()) append(c);
}

void MonitorProtocol::sendHex(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (digits <= 0 || nested()) return;
    if (static_cast<std::size_t>(digits) >= kCommandSize) {
        commandOverflow_ = true;
        return;
    }
    for (int i = digits - 1; i >= 0; --i) {
        const int shift = 4 * i;
        append(shift < 32 ? kDigits[(value >> shift) & 0xF] : '0');
    }
}

bool MonitorProtocol::sendRaw(std::span<const char> data, bool opens) {
    if (refusedAsNested()) return false;
    if (opens && !step_.inStep()) {
        // No reply is believed before the link is in step: a frame sent
        // into a link in doubt would take what is owed ahead of its reply.
        StepWire wire(*this);
        if (!step_.bringInStep(wire)) {
            // Unless the probe could not be sent, the call has waited out
            // its time-out for the answer.
            if (!wire.sendFailed()) errorState().setError(kErrTimeOut);
            linkState_ = LinkState::Failed;
            return false;
        }
    }
    if (!probing_) step_.protocolSent(data, opens);
    bool sent = false;
    {
        const LinkCall call;
        sent = link_->sendBlock(data);
    }
    // A mark, or the answer to a refusal, is no frame and has no reply.
    if (std::any_of(data.begin(), data.end(), [](char c) { return c != '!' && c != ' '; })) sentSinceRead_ = true;
    // All of it may have gone, or part, or none.
    if (!sent) step_.doubt();
    if (sent) return true;
    errorState().setError(link_->lastError());
    linkState_ = LinkState::Failed;
    return false;
}

void MonitorProtocol::replyInDoubt() {
    if (nested()) return;
    step_.doubt();
}

void MonitorProtocol::rawBlockSent(std::span<const char> data, bool whole) {
    // A handler below target work: its block was refused before it went.
    if (!nested()) step_.rawBlockSent(data, whole);
}

void MonitorProtocol::rawBlockTaken(std::span<const char> data) {
    if (!nested()) step_.rawBlockTaken(data);
}

std::optional<LinkState> MonitorProtocol::sendAction() {
    if (refusedAsNested()) return std::nullopt;
    if (linkState_ != LinkState::Ready && linkState_ != LinkState::Interrupted) return std::nullopt;
    if (commandOverflow_) {
        errorState().setError(kErrParameter);
        linkState_ = LinkState::Failed;
        return linkState_;
    }
    // For this call only: a caller of the exported primitives takes the
    // reply in a later call, if at all.
    const win::TargetTurn turn;
    replyPending_ = true;
    // Owed from before the frame goes: a STOP given while it travels waits
    // for the reply.
    oweReply(true);
    std::array<char, kCommandSize + 2> frame{};
    frame[0] = '(';
    std::copy_n(command_.begin(), commandLength_, frame.begin() + 1);
    frame[commandLength_ + 1] = ')';
    if (sendRaw(std::span<const char>(frame.data(), commandLength_ + 2), true))
        linkState_ = LinkState::Ready;
    else replyRead();
    return linkState_;
}

void MonitorProtocol::startReplyDeadline() {
    // The deadline is the one of the reply under way, moved on by its bytes.
    if (nested()) return;
    // At least a second, so that a time-out the transport ignores as too
    // short still leaves a reply the time to arrive.
    const std::int64_t seconds = std::max<std::int32_t>(link_->timeOut(), 1);
    replyAllowance_ = static_cast<std::uint32_t>(std::min<std::int64_t>(seconds * 1000, UINT32_MAX));
    replyStart_ = ticks_.now();
    if (!callBegun_) callBegun_ = replyStart_;
    replyOpened_ = false;
    sinceDeadline_ = 0;
    heardInWait_ = false;
}

std::optional<char> MonitorProtocol::readChar() {
    if (refusedAsNested()) return std::nullopt;
    for (;;) {
        const auto c = readArrivedChar();
        // The answer to a mark of ours that came late: no frame's refusal,
        // so it is neither answered nor taken as a reply.
        if (c && *c == '!' && !replyOpened_ && step_.takeLateAnswer()) continue;
        if (c && (*c == '(' || *c == '!')) replyOpened_ = true;
        return c;
    }
}

std::optional<char> MonitorProtocol::readArrivedChar() {
    owedUntouched_ = false;
    if (chunkPosition_ >= chunkCount_) {
        chunkCount_ = chunkPosition_ = 0;
        // One time-out of silence a command: once it has been waited out,
        // the rest of the command reads only what has already come.
        // The time-out bounds the wait for the reply's opening mark and then
        // the target's silence, counted from its last bytes: noise is not an
        // answer, and a reply once opened is held by the readers' counts.
        // And whatever arrives while the link is proven, or before a reply
        // has opened, the call ends within two time-outs from its first
        // wait: a trickle or a flood holds it no longer. A reply that has
        // opened is held by its own length.
        if (silenceSpent_ || !awaitArrivalWithinBound()) {
            silenceSpent_ = true;
            errorState().setError(kErrTimeOut);
            return std::nullopt;
        }
        bool filled = false;
        {
            const LinkCall call;
            filled = link_->receiveBlock(chunk_);
        }
        if (filled) {
            chunkCount_ = kChunkSize;
        } else {
            const std::uint32_t error = link_->lastError();
            if (error != kErrShortRead) {
                silenceSpent_ = true;
                errorState().setError(error);
                return std::nullopt;
            }
            // A short read is how replies normally arrive. One that brought
            // nothing at all would make the loop spin: take it as a time-out.
            const std::int32_t arrived = link_->dataSize();
            if (arrived <= 0) {
                silenceSpent_ = true;
                errorState().setError(kErrTimeOut);
                return std::nullopt;
            }
            // A normal short read leaves the current error as it was, so that
            // a quiet reply state ("p") does not wipe an earlier error.
            chunkCount_ = std::min<std::size_t>(static_cast<std::size_t>(arrived), kChunkSize);
        }
        heardInWait_ = true;
        // A long reply over a slow link is read whole: it is not silence.
        // A byte now and then is no reply coming, and holds nothing. What
        // the probe's wait reads counts byte by byte (StepWire).
        if (replyOpened_ && !probing_) cameTowardReply(chunkCount_);
    }
    return chunk_[chunkPosition_++];
}

void MonitorProtocol::cameTowardReply(std::size_t bytes) {
    if ((sinceDeadline_ += bytes) < kMovesDeadline) return;
    replyStart_ = ticks_.now();
    sinceDeadline_ = 0;
}

std::optional<std::uint32_t> MonitorProtocol::leftOfBound() const {
    if (replyAllowance_ == 0) return std::nullopt;
    const std::uint32_t now = ticks_.now();
    const std::uint64_t sinceReply = now - replyStart_;
    std::uint64_t left = sinceReply >= replyAllowance_ ? 0 : replyAllowance_ - sinceReply;
    if ((probing_ || !replyOpened_) && callBegun_) {
        const std::uint64_t sinceCall = now - *callBegun_;
        const std::uint64_t callBound = 2 * std::uint64_t(replyAllowance_);
        left = std::min(left, sinceCall >= callBound ? 0 : callBound - sinceCall);
    }
    return static_cast<std::uint32_t>(left);
}

bool MonitorProtocol::awaitArrivalWithinBound() {
    const auto left = leftOfBound();
    if (!left) return true;
    if (*left == 0) return false;
    // The transport's receive waits a whole time-out of its own for a first
    // byte. Where bytes came in this wait that opened no reply (noise, what
    // the probe passes over), and less than that is left of the call's
    // bound, the link's own clock waits for the bytes instead, so that
    // whatever arrives the call ends within its bound; a reply that has
    // opened is held by its length, not this bound. The first receive of a
    // wait goes as it always did: the reply it waits for comes at once on
    // a healthy link, and an eighth of a time-out past the bound is no
    // matter.
    if (!heardInWait_ || !(probing_ || !replyOpened_) || *left >= replyAllowance_ - replyAllowance_ / 8)
        return true;
    for (;;) {
        std::optional<bool> came;
        {
            const LinkCall call;
            came = link_->arrived();
        }
        // A link that cannot tell waits in its receive, as it always did.
        if (!came || *came) return true;
        const auto still = leftOfBound();
        if (!still || *still == 0) return false;
        ticks_.pause();
    }
}

bool MonitorProtocol::answerNak() {
    static constexpr char kNak[] = {'!'};
    refusalAnswered_ = true;
    return sendRaw(kNak);
}

ReplyRead MonitorProtocol::readReplyOnce() {
    if (refusedAsNested()) return ReplyRead::Failed;
    startReplyDeadline();
    ChunkSource source(*this);
    const ReplyRead read = readReplyFrame(source, reply_);
    if (read == ReplyRead::Refused) return read;
    if (read != ReplyRead::Complete) {
        replyInDoubt();
        if (read == ReplyRead::NoOpenMark) {
            errorState().setError(kErrTimeOut);
        } else if (read == ReplyRead::CloseBeforeOpen) {
            errorState().setText(0, "(");
            errorState().setText(1, ")");
            errorState().setError(kErrFrameMark);
        }
        return ReplyRead::Failed;
    }
    if (reply_.full() && fitsTextReply(reply_.data())) {
        // Taken as far as it fits; its rest is passed over up to its ")",
        // within one time-out whatever comes.
        startReplyDeadline();
        std::size_t taken = 0;
        std::optional<char> c;
        while (taken++ < kMaxTextRest && (c = readArrivedChar()) && *c != ')' &&
               fitsTextReply(std::string_view(&*c, 1))) {
        }
        if (!c || *c != ')' || arrivedUnread()) replyInDoubt();
        else step_.replyBelieved();
        return read;
    }
    if (!fitsTextReply(reply_.data()) || arrivedUnread()) {
        // A binary reply or more than one frame where one text reply was
        // owed: not this command's.
        replyInDoubt();
        reply_.clear();
        errorState().setError(kErrUndefinedMonitorData);
        return ReplyRead::Failed;
    }
    step_.replyBelieved();
    return read;
}

bool MonitorProtocol::arrivedUnread() const { return chunkPosition_ < chunkCount_; }

bool MonitorProtocol::fitsTextReply(std::string_view data) {
    return std::none_of(data.begin(), data.end(),
                        [](char c) { return c == '(' || static_cast<unsigned char>(c) < 0x20 ||
                                            static_cast<unsigned char>(c) > 0x7E; });
}

ReplyRead MonitorProtocol::readReply() {
    switch (readReplyOnce()) {
    case ReplyRead::Complete:
        break;
    case ReplyRead::Refused:
        if (!answerNak()) return ReplyRead::Failed;
        if (resendCount_ == 0) {
            resendCount_ = 1;
            return ReplyRead::SendAgain;
        }
        resendCount_ = 0;
        errorState().setError(kErrSecondNak);
        return ReplyRead::Failed;
    default:
        return ReplyRead::Failed;
    }
    // "2": the monitor saw a checksum error in what we sent.
    if (reply_.state() == '2') {
        if (resendCount_ == 0) {
            resendCount_ = 1;
            return ReplyRead::SendAgain;
        }
        resendCount_ = 0;
        errorState().setError(kErrChecksumTwice);
        return ReplyRead::Failed;
    }
    resendCount_ = 0;
    return ReplyRead::Complete;
}

CommandResult MonitorProtocol::mapState(char state) {
    if (isQuietState(state)) return CommandResult::answered(state);
    if (const auto error = errorForState(state)) {
        errorState().setError(*error);
        return CommandResult::answered(state);
    }
    errorState().setError(kErrUndefinedMonitorData);
    return CommandResult::noReply();
}

CommandResult MonitorProtocol::receiveState() {
    if (refusedAsNested()) return CommandResult::noReply();
    // For this call only, as sendAction's.
    const win::TargetTurn turn;
    // However this ends, nothing is owed any more.
    struct ReadEnd {
        MonitorProtocol& protocol;
        ~ReadEnd() { protocol.replyRead(); }
    } const end{*this};
    if (linkState_ != LinkState::Ready) return CommandResult::noReply();
    ReplyRead outcome;
    if (replyPending_) {
        replyPending_ = false;
        outcome = readReply();
        if (outcome == ReplyRead::SendAgain) {
            if (sendAction() == LinkState::Ready) {
                replyPending_ = false;
                outcome = readReply();
            }
            // The counter makes a second request to send again impossible;
            // a failed re-send ends here too.
            if (outcome == ReplyRead::SendAgain || linkState_ != LinkState::Ready)
                outcome = ReplyRead::Failed;
        }
    } else {
        // The text reply after a binary transfer: never sent again.
        outcome = readReply();
        if (outcome != ReplyRead::Complete) {
            resendCount_ = 0;
            state_[MonitorState::CommandInProgress] = 0;
            if (outcome == ReplyRead::SendAgain) {
                reply_.clear();
                replyPosition_ = 0;
                return CommandResult::binaryRefused();
            }
        }
    }
    if (outcome != ReplyRead::Complete) {
        // Nothing of an earlier reply may be handed out as this one's data.
        reply_.clear();
        replyPosition_ = 0;
        linkState_ = LinkState::Failed;
        return CommandResult::noReply();
    }
    linkState_ = LinkState::Ready;
    replyPosition_ = 1;
    // The configuration's reply, as the monitor gives it: what the probe
    // that proves the link in step expects back.
    if (command() == "00" && reply_.state() == '0')
        step_.knowConfiguration("(" + std::string(1, reply_.state()) + std::string(reply_.data()) + ")");
    const CommandResult mapped = mapState(reply_.state());
    state_[MonitorState::CommandInProgress] = 0;
    return mapped;
}

char MonitorProtocol::receiveByte() {
    if (nested()) return '\0';
    const char c = reply_.at(replyPosition_);
    if (replyPosition_ < reply_.length()) ++replyPosition_;
    return c;
}

std::uint32_t MonitorProtocol::receiveHex(int digits) {
    std::uint32_t value = 0;
    if (nested()) return value;
    // Digits past the end of the reply count as zero; past eight of them the
    // value is zero anyway, so a huge count does not spin.
    const std::size_t remaining = reply_.length() - std::min(replyPosition_, reply_.length());
    const std::size_t steps = std::min<std::size_t>(digits > 0 ? digits : 0, remaining + 8);
    for (std::size_t i = 0; i < steps; ++i) {
        const char c = receiveByte();
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c != '\0') digit = static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - 55u;
        value = value * 16 + digit;
    }
    return value;
}

std::uint32_t MonitorProtocol::waitMsec(std::uint32_t milliseconds) {
    const std::uint32_t start = ticks_.now();
    std::uint32_t now = start;
    while (now - start < milliseconds) {
        ticks_.pause();
        now = ticks_.now();
    }
    return now;
}

}  // namespace qel::core::monitor
