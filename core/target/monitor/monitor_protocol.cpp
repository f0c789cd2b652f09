#include "core/target/monitor/monitor_protocol.h"

#include "core/target/error_state.h"
#include "core/target/monitor/monitor_state_table.h"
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
// What a peer may send where a reply of unknown length is passed over before
// it is no monitor's: the largest such reply.
constexpr std::size_t kMaxUncounted = 320 * 1024;
// Where a reply of the command's shape may begin, the last openings tried.
constexpr std::size_t kLastOpenings = 16;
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
    owed_.clear();
    chunkCount_ = chunkPosition_ = 0;
    replay_.clear();
    replayPosition_ = 0;
    silenceSpent_ = false;
    syncsUnanswered_ = syncsInDoubt_ = 0;
    sendFailed_ = false;
    rawFrames_.reset();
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
    // What of its reply was not read is given up with it.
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
    splitTurn_.release();
    sendDeferredStop();
}

bool MonitorProtocol::refusedAsNotOwner() {
    if (nested() || (linkState_ != kLinkReady && linkState_ != kLinkInterrupted)) return false;
    if (callersCommand_ && callersCommand_->depth == win::deliveryDepth() &&
        win::deliveryUnderWay(*callersCommand_))
        return false;
    settleOwedReply();
    callersCommand_.reset();
    linkState_ = kLinkFailed;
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
    // Its reply stays owed on the link and is passed over before the next
    // frame goes.
    owedTo_.reset();
    owedUntouched_ = false;
    sendDeferredStop();
}

void MonitorProtocol::sendCommand(std::uint16_t code) {
    if (refusedAsNested()) return;
    settleOwedReply();
    // Whoever began the command in the buffer, this one replaces it.
    callersCommand_.reset();
    rawFrames_.reset();
    ++commandsBegun_;
    linkState_ = kLinkReady;
    state_[MonitorState::CommandInProgress] = 1;
    command_[0] = static_cast<char>(code >> 8);
    command_[1] = static_cast<char>(code & 0xFF);
    commandLength_ = 2;
    command_[commandLength_] = '\0';
    commandOverflow_ = false;
    replyPending_ = false;
    // What has come and belongs to no owed reply is line noise; what is
    // owed is passed over in its turn.
    if (owed_.empty()) {
        chunkCount_ = chunkPosition_ = 0;
        replay_.clear();
        replayPosition_ = 0;
    }
    shape_.reset();
    silenceSpent_ = false;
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

std::int32_t MonitorProtocol::sendCallersAction() { return refusedAsNotOwner() ? kNoReply : sendAction(); }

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

bool MonitorProtocol::sendRaw(std::span<const char> data, bool opens, bool closes) {
    if (refusedAsNested()) return false;
    // Whatever is owed, the frame goes: a count never stops a command. A
    // target silent for the time-out as a reply's rest was awaited is not
    // sent a whole frame, whose send could wait a second time-out.
    const bool silentBefore = silenceSpent_;
    if (opens && !owed_.empty()) passOverRests();
    if (opens && closes && silenceSpent_ && !silentBefore) {
        errorState().setError(kErrTimeOut);
        linkState_ = kLinkFailed;
        return false;
    }
    bool sent = false;
    {
        const LinkCall call;
        // A bare "!" (a mark, or the answer to a refusal) ends such a frame
        // itself.
        if (sendFailed_ && !(data.size() == 1 && data.front() == '!')) {
            // Part of the block whose send failed may have reached the
            // monitor, and a stalled target takes the rest of its input
            // later: left so, it would take this frame as that one's rest (a
            // download's data, where "(" and ")" are data bytes). The mark
            // ends any frame it holds in part; the space before it ends an
            // escape pair the failed send may have cut, which would take the
            // "!" as the byte it escapes. Its answer, if any, comes late.
            std::string block = " !";
            block.append(data.begin(), data.end());
            sent = link_->sendBlock(block);
            // When the send failed the mark may have gone or not: its
            // answer is taken if it comes, and never waited for.
            ++(sent ? syncsUnanswered_ : syncsInDoubt_);
        } else {
            sent = link_->sendBlock(data);
        }
        sendFailed_ = !sent;
    }
    if (closes) {
        owed_.emplace_back(shape_.value_or(replyShapeOf(command())));
        // All of it may have gone, or none.
        if (!sent) owed_.back().setInDoubt();
        // A target silent for many commands is not followed further back.
        while (owed_.size() > kMaxOwed) owed_.pop_front();
    }
    if (sent) return true;
    errorState().setError(link_->lastError());
    linkState_ = kLinkFailed;
    return false;
}

void MonitorProtocol::passOverRests() {
    const SavedErrorState kept(errorState());
    // Binary data of a length nothing tells cannot be followed to their
    // end: they are passed over as the next reply is told apart.
    while (!owed_.empty() && owed_.front().begun() && !owed_.front().endUnknown()) {
        OwedReply& front = owed_.front();
        // Each wait is for the next bytes, not for the whole rest: a long
        // reply's rest takes as long as it takes to come. A peer that sends
        // more in its place is no monitor that counting could follow.
        const std::size_t most = front.maxLength();
        OwedReply::Step step = OwedReply::Step::More;
        std::optional<char> c;
        std::size_t taken = 0;
        startReplyDeadline();
        // The reply has opened: its silence is counted from its last bytes.
        replyOpened_ = true;
        while (step == OwedReply::Step::More && taken++ < most && (c = readLinkChar())) step = front.take(*c);
        if (step == OwedReply::Step::More && c) {
            dropUntilSilent();
            break;
        }
        owed_.pop_front();
        // Silent: the rest is given up; the replies still owed after it are
        // told apart from this frame's as it is read.
        if (!c) break;
        // A refusal is that frame's answer: the monitor waits for ours, and
        // is not sent the frame again.
        if (step == OwedReply::Step::Refused) answerNak();
        // What did not fit may begin the next reply.
        else if (step == OwedReply::Step::Misfit) replay(std::string(1, *c), 0);
    }
    kept.restore(errorState());
}

void MonitorProtocol::dropUntilSilent() {
    const SavedErrorState kept(errorState());
    std::size_t dropped = 0;
    do startReplyDeadline();
    while (readLinkChar() && ++dropped < kMaxUncounted);
    kept.restore(errorState());
    // Nothing that was counted is on its way any more.
    owed_.clear();
}

namespace {

// True when `bytes` are exactly one whole reply of `shape`, from its "(" to
// its ")".
bool alike(const ReplyShape& a, const ReplyShape& b) {
    return a.binary == b.binary && a.units == b.units && a.checked == b.checked;
}

bool wholeReplyOf(const ReplyShape& shape, std::string_view bytes) {
    if (bytes.empty() || bytes.front() != '(' || (shape.binary && !shape.units)) return false;
    OwedReply reply(shape);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const OwedReply::Step step = reply.take(bytes[i]);
        if (step != OwedReply::Step::More) return step == OwedReply::Step::Ended && i + 1 == bytes.size();
    }
    return false;
}

}  // namespace

bool MonitorProtocol::passOverEarlierReplies() {
    if (owed_.size() <= 1) return true;
    const SavedErrorState before(errorState());
    // The replies counted owed before this frame's, oldest first: a guide to
    // what comes, which gives way where what comes does not fit it.
    std::deque<OwedReply> earlier(owed_.begin(), std::prev(owed_.end()));
    const ReplyShape ownShape = owed_.back().shape();
    std::size_t most = 0;
    for (const OwedReply& owed : owed_) most += std::min(owed.maxLength(), SIZE_MAX - most);
    constexpr std::size_t kNone = std::string::npos;
    std::string came;
    // Where what comes after the replies counted before this frame's begins.
    std::size_t accountedAt = kNone;
    // Where each earlier reply began, and the last whole one.
    std::vector<std::size_t> starts;
    struct Whole {
        std::size_t start, end;
        bool inDoubt;
        // Of this frame's shape too: the two cannot be told apart.
        bool alike;
    };
    std::vector<Whole> wholes;
    std::optional<OwedReply> own;
    bool ownBroken = false;
    // Where its "(" came: what the count left before it is noise.
    std::size_t ownStart = kNone;
    bool ended = false;
    // Where what came is read again from: the bytes an earlier reply in
    // doubt took before they showed they were not its reply.
    std::optional<std::size_t> again;
    // An earlier reply takes the character; true once it is used.
    auto feedEarlier = [&](char c, std::size_t at) {
        while (!earlier.empty()) {
            OwedReply& front = earlier.front();
            const bool wasBegun = front.begun();
            const OwedReply::Step step = front.take(c);
            if (!wasBegun && front.begun()) starts.push_back(at);
            if (step == OwedReply::Step::More) return true;
            const bool inDoubt = front.inDoubt();
            const ReplyShape shape = front.shape();
            earlier.pop_front();
            if (step == OwedReply::Step::Misfit && wasBegun && inDoubt) {
                // Its frame was never answered: what it took from its "(" on
                // is the next reply's (the one after a failed send, whose
                // mark ended that frame), read again for the replies after it.
                again = starts.back();
                return true;
            }
            if (step == OwedReply::Step::Misfit) continue;  // that reply is not on its way
            if (step == OwedReply::Step::Refused) answerNak();
            else wholes.push_back({starts.empty() ? 0 : starts.back(), at + 1, inDoubt, alike(shape, ownShape)});
            if (earlier.empty()) accountedAt = at + 1;
            return true;
        }
        accountedAt = at;
        return false;
    };
    startReplyDeadline();
    // What came up to here has been told apart.
    std::size_t fed = 0;
    while (!ended) {
        if (fed == came.size()) {
            if (came.size() >= most) {
                // A flood in the replies' place: no monitor's.
                errorState().setError(kErrTimeOut);
                const SavedErrorState flood(errorState());
                dropUntilSilent();
                flood.restore(errorState());
                linkState_ = kLinkFailed;
                return false;
            }
            const auto c = readLinkChar();
            if (!c) break;
            came.push_back(*c);
        }
        const std::size_t at = fed++;
        const char c = came[at];
        if (accountedAt == kNone && feedEarlier(c, at)) {
            if (again) fed = *std::exchange(again, std::nullopt);
            continue;
        }
        // This frame's reply, read on to its end so that one an earlier
        // reply's count took for its own is seen whole.
        if (!own) own.emplace(ownShape);
        if (ownBroken) continue;
        const bool ownBegun = own->begun();
        const OwedReply::Step step = own->take(c);
        if (!ownBegun && own->begun()) ownStart = at;
        // Not this frame's reply where the count said it begins: what came
        // is told apart once the link falls silent.
        ownBroken = step == OwedReply::Step::Misfit;
        ended = step == OwedReply::Step::Ended || step == OwedReply::Step::Refused;
    }
    std::size_t from = kNone;
    bool unsure = false;
    if (ended) {
        from = ownStart == kNone ? accountedAt : ownStart;
    } else {
        // The link fell silent before all that was counted came. A whole
        // reply of this frame's shape ending there is taken as its own:
        // where an earlier count took it, the protocol cannot tell the two
        // apart, and this frame's own may still come.
        // Where it may begin: where an earlier reply began, where the
        // earlier ones ended, the first "(" and the last few.
        std::vector<std::size_t> candidates = starts;
        if (const auto first = came.find('('); first != std::string::npos) candidates.push_back(first);
        if (accountedAt != kNone && accountedAt < came.size()) candidates.push_back(accountedAt);
        for (std::size_t at = came.size(), n = 0; n < kLastOpenings && at > 0; ++n) {
            at = came.rfind('(', at - 1);
            if (at == std::string::npos) break;
            candidates.push_back(at);
        }
        // Not inside an earlier reply that came whole as counted.
        std::erase_if(candidates, [&](std::size_t at) {
            return std::any_of(wholes.begin(), wholes.end(),
                               [at](const Whole& w) { return at > w.start && at < w.end; });
        });
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        // The longest: a reply inside another's data is not taken for it.
        for (auto it = candidates.begin(); it != candidates.end() && from == kNone; ++it)
            if (wholeReplyOf(ownShape, std::string_view(came).substr(*it))) from = *it;
        const Whole* lastWhole = wholes.empty() ? nullptr : &wholes.back();
        const bool counted = from != kNone && lastWhole && lastWhole->start == from && lastWhole->end == came.size();
        if (counted && !lastWhole->alike && !lastWhole->inDoubt) {
            // Whole as the earlier reply it was counted for, of another
            // shape: that one's, not this frame's.
            from = kNone;
        } else if (counted) {
            // Not for a frame in doubt: then the count was wrong, and
            // nothing is owed after it.
            unsure = !lastWhole->inDoubt;
        } else if (from == kNone && accountedAt != kNone) {
            from = accountedAt;
        }
    }
    const OwedReply ownOwed = owed_.back();
    if (from == kNone) {
        // Nothing of this frame's reply: those counted that did not come
        // stay owed in front of it; data of unknown length ended at the
        // silence.
        while (!earlier.empty() && earlier.front().endUnknown()) earlier.pop_front();
        earlier.push_back(ownOwed);
        owed_ = std::move(earlier);
        linkState_ = kLinkFailed;
        return false;
    }
    owed_.clear();
    owed_.push_back(ownOwed);
    if (unsure) {
        // Were the reply taken an earlier frame's, these are still to come;
        // were it this frame's, they never will.
        for (const OwedReply& still : earlier) owed_.push_back(still);
        owed_.push_back(OwedReply(ownShape));
        for (auto it = std::next(owed_.begin()); it != owed_.end(); ++it) it->setInDoubt();
    }
    replay(std::move(came), from);
    before.restore(errorState());
    return true;
}

void MonitorProtocol::replay(std::string bytes, std::size_t from) {
    // In front of what is still to be read again and what the chunk holds.
    bytes.erase(0, from);
    bytes.append(replay_, std::min(replayPosition_, replay_.size()));
    bytes.append(chunk_.data() + chunkPosition_, chunkCount_ - chunkPosition_);
    chunkCount_ = chunkPosition_ = 0;
    replay_ = std::move(bytes);
    replayPosition_ = 0;
}

void MonitorProtocol::uncountedReplyEnded() {
    if (!owed_.empty() && owed_.front().endUnknown()) owed_.pop_front();
}

std::int32_t MonitorProtocol::sendAction() {
    if (refusedAsNested()) return kNoReply;
    if (linkState_ != kLinkReady && linkState_ != kLinkInterrupted) return kNoReply;
    if (commandOverflow_) {
        errorState().setError(kErrParameter);
        linkState_ = kLinkFailed;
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
    if (sendRaw(std::span<const char>(frame.data(), commandLength_ + 2), true, true))
        linkState_ = kLinkReady;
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
    replyOpened_ = false;
}

std::optional<char> MonitorProtocol::readChar() {
    if (refusedAsNested()) return std::nullopt;
    const auto c = readLinkChar();
    // Follows the reply under way, so that what is left of it is known if
    // its read breaks off.
    if (c && !owed_.empty() && owed_.front().take(*c) != OwedReply::Step::More) owed_.pop_front();
    return c;
}

std::optional<char> MonitorProtocol::readLinkChar() {
    for (;;) {
        const auto c = readArrivedChar();
        if (!c || *c != '!' || syncsUnanswered_ + syncsInDoubt_ == 0) {
            if (c && (*c == '(' || *c == '!')) replyOpened_ = true;
            return c;
        }
        // The answer to a mark of ours that came late: no frame's refusal,
        // so it is neither answered nor taken as a reply.
        --(syncsUnanswered_ > 0 ? syncsUnanswered_ : syncsInDoubt_);
    }
}

std::optional<char> MonitorProtocol::readArrivedChar() {
    owedUntouched_ = false;
    if (replayPosition_ < replay_.size()) return replay_[replayPosition_++];
    if (chunkPosition_ >= chunkCount_) {
        chunkCount_ = chunkPosition_ = 0;
        // One time-out of silence a command: once it has been waited out,
        // the rest of the command reads only what has already come.
        // The time-out bounds the wait for the reply's opening mark and then
        // the target's silence, counted from its last bytes: noise is not an
        // answer, and a reply once opened is held by the readers' counts.
        if (silenceSpent_ || (replyAllowance_ != 0 && ticks_.now() - replyStart_ >= replyAllowance_)) {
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
        // A long reply over a slow link is read whole: it is not silence.
        if (replyOpened_) replyStart_ = ticks_.now();
    }
    return chunk_[chunkPosition_++];
}

bool MonitorProtocol::answerNak() {
    static constexpr char kNak[] = {'!'};
    return sendRaw(kNak);
}

FrameRead MonitorProtocol::readReplyOnce() {
    if (refusedAsNested()) return FrameRead::LinkFailed;
    if (!passOverEarlierReplies()) return FrameRead::LinkFailed;
    startReplyDeadline();
    ChunkSource source(*this);
    const FrameRead read = readReplyFrame(source, reply_);
    if (read == FrameRead::NoOpenMark) {
        errorState().setError(kErrTimeOut);
        return FrameRead::LinkFailed;
    }
    if (read == FrameRead::CloseBeforeOpen) {
        // No reply at all: what else comes is passed over, so that the next
        // command starts clean.
        dropUntilSilent();
        errorState().setText(0, "(");
        errorState().setText(1, ")");
        errorState().setError(kErrFrameMark);
        return FrameRead::LinkFailed;
    }
    if (read != FrameRead::Complete) return read;
    if (reply_.full() && fitsTextReply(reply_.data())) {
        // Taken as far as it fits; the rest is passed over up to its ")",
        // or stays owed if it falls silent; more after it is no reply's.
        const std::size_t owed = owed_.size();
        for (std::size_t taken = 0; owed_.size() == owed && taken < kMaxUncounted; ++taken)
            if (!readChar()) break;
        if (owed_.size() != owed && arrivedUnread()) dropUntilSilent();
        return read;
    }
    if (!fitsTextReply(reply_.data()) || arrivedUnread()) {
        // A binary reply or more than one frame where one text reply was
        // owed: not this command's, and what is left of it is passed over.
        dropUntilSilent();
        reply_.clear();
        errorState().setError(kErrUndefinedMonitorData);
        return FrameRead::LinkFailed;
    }
    // The monitor answers in order: a mark sent before this frame that has
    // had no answer by its reply never reached it, and a "!" from now on is
    // no late answer.
    syncsUnanswered_ = syncsInDoubt_ = 0;
    return read;
}

bool MonitorProtocol::arrivedUnread() const {
    return replayPosition_ < replay_.size() || chunkPosition_ < chunkCount_;
}

bool MonitorProtocol::fitsTextReply(std::string_view data) {
    return std::none_of(data.begin(), data.end(),
                        [](char c) { return c == '(' || static_cast<unsigned char>(c) < 0x20 ||
                                            static_cast<unsigned char>(c) > 0x7E; });
}

MonitorProtocol::ReplyOutcome MonitorProtocol::readReply() {
    switch (readReplyOnce()) {
    case FrameRead::Complete:
        break;
    case FrameRead::Nak:
        if (!answerNak()) return ReplyOutcome::Failure;
        if (resendCount_ == 0) {
            resendCount_ = 1;
            return ReplyOutcome::SendAgain;
        }
        resendCount_ = 0;
        errorState().setError(kErrSecondNak);
        return ReplyOutcome::Failure;
    default:
        return ReplyOutcome::Failure;
    }
    // "2": the monitor saw a checksum error in what we sent.
    if (reply_.state() == '2') {
        if (resendCount_ == 0) {
            resendCount_ = 1;
            return ReplyOutcome::SendAgain;
        }
        resendCount_ = 0;
        errorState().setError(kErrChecksumTwice);
        return ReplyOutcome::Failure;
    }
    resendCount_ = 0;
    return ReplyOutcome::Success;
}

char MonitorProtocol::mapState(char state) {
    if (isQuietState(state)) return state;
    if (const auto error = errorForState(state)) {
        errorState().setError(*error);
        return state;
    }
    errorState().setError(kErrUndefinedMonitorData);
    return kNoReply;
}

char MonitorProtocol::receiveState() {
    if (refusedAsNested()) return kNoReply;
    // For this call only, as sendAction's.
    const win::TargetTurn turn;
    // However this ends, nothing is owed any more.
    struct ReadEnd {
        MonitorProtocol& protocol;
        ~ReadEnd() { protocol.replyRead(); }
    } const end{*this};
    if (linkState_ != kLinkReady) return kNoReply;
    ReplyOutcome outcome;
    if (replyPending_) {
        replyPending_ = false;
        outcome = readReply();
        if (outcome == ReplyOutcome::SendAgain) {
            if (sendAction() == kLinkReady) {
                replyPending_ = false;
                outcome = readReply();
            }
            // The counter makes a second request to send again impossible;
            // a failed re-send ends here too.
            if (outcome == ReplyOutcome::SendAgain || linkState_ != kLinkReady)
                outcome = ReplyOutcome::Failure;
        }
    } else {
        // The text reply after a binary transfer: never sent again.
        outcome = readReply();
        if (outcome != ReplyOutcome::Success) {
            resendCount_ = 0;
            state_[MonitorState::CommandInProgress] = 0;
            if (outcome == ReplyOutcome::SendAgain) {
                reply_.clear();
                replyPosition_ = 0;
                return kBinaryRefused;
            }
        }
    }
    if (outcome != ReplyOutcome::Success) {
        // Nothing of an earlier reply may be handed out as this one's data.
        reply_.clear();
        replyPosition_ = 0;
        linkState_ = kLinkFailed;
        return kNoReply;
    }
    linkState_ = kLinkReady;
    replyPosition_ = 1;
    const char mapped = mapState(reply_.state());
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
