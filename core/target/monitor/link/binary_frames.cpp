#include "core/target/monitor/link/binary_frames.h"

#include "core/target/error_state.h"
#include "core/target/monitor/link/monitor_state_table.h"

#include <utility>

namespace qel::core::monitor {
namespace {

char hexDigit(std::uint32_t value) { return "0123456789ABCDEF"[value & 0xF]; }

}  // namespace

bool BinaryFrames::flush() {
    if (count_ == 0) return true;
    return sendWaiting(false);
}

bool BinaryFrames::sendWaiting(bool frameEnds) {
    // The caller of a frame owes its reply from the frame's first part on:
    // a command begun between its calls would go into the middle of the
    // frame, or take its reply.
    if (frameOpen_) protocol_.oweReply(frameEnds);
    if (frameEnds) frameOpen_ = false;
    const bool opens = std::exchange(opening_, false);
    const std::size_t n = count_;
    count_ = 0;
    if (protocol_.sendRaw(std::span<const char>(buffer_.data(), n), opens)) return true;
    // Nothing answers a frame that did not go.
    protocol_.replyRead();
    return false;
}

void BinaryFrames::appendData(char c) {
    buffer_[count_++] = c;
    if (count_ == kTransmitSize) sendWaiting(false);
}

void BinaryFrames::appendControl(char c) {
    if (c == '(') {
        // A new frame: whatever was not sent of the last one is dropped.
        count_ = 0;
        callersFrame_.reset();
        buffer_[count_++] = c;
        frameOpen_ = true;
        opening_ = true;
        return;
    }
    if (c == '!') {
        // A bare "!" is the synchronisation mark, inside a frame too: the
        // monitor drops what it holds of the frame and answers the mark.
        if (count_ == 0 || sendWaiting(false)) protocol_.sendSync();
        return;
    }
    buffer_[count_++] = c;
    if (c == ')' || count_ == kTransmitSize) sendWaiting(c == ')');
}

bool BinaryFrames::refusedCallersFrame() {
    if (!frameOpen_ || !callersFrame_) return false;
    // A frame whose command another has replaced since is no one's.
    const bool stale = *callersFrame_ != protocol_.commandsBegun();
    const bool refused = protocol_.refusedAsNotOwner();
    if (!stale && !refused) return false;
    count_ = 0;
    frameOpen_ = false;
    callersFrame_.reset();
    return refused;
}

LinkState BinaryFrames::sendCallersBinAction() {
    if (protocol_.refusedAsNotOwner()) return LinkState::Failed;
    const LinkState state = sendBinAction();
    if (frameOpen_) callersFrame_ = protocol_.commandsBegun();
    return state;
}

LinkState BinaryFrames::sendBinInit() {
    if (protocol_.linkState() != LinkState::Ready) return protocol_.linkState();
    protocol_.sendSync();
    return protocol_.linkState();
}

LinkState BinaryFrames::receiveBinInit() {
    if (protocol_.linkState() != LinkState::Ready) return protocol_.linkState();
    if (protocol_.awaitSyncAnswer()) return LinkState::Ready;
    protocol_.setLinkState(LinkState::Failed);
    return LinkState::Failed;
}

LinkState BinaryFrames::sendBinAction() {
    const LinkState state = protocol_.linkState();
    if (state != LinkState::Ready && state != LinkState::Interrupted) return state;
    if (!protocol_.commandComplete()) {
        errorState().setError(kErrParameter);
        protocol_.setLinkState(LinkState::Failed);
        return LinkState::Failed;
    }
    protocol_.setLinkState(LinkState::Ready);
    checksumMismatch_ = false;
    // The head waits in the buffer: it is owed from now, or a frame of a
    // handler run between the caller's calls would drop it.
    protocol_.oweReply(false);
    appendControl('(');
    for (const char c : protocol_.command()) appendControl(c);
    return protocol_.linkState();
}

LinkState BinaryFrames::sendBinChar(char c, std::uint32_t* sum) {
    if (protocol_.linkState() != LinkState::Ready) return protocol_.linkState();
    if (refusedCallersFrame()) return LinkState::Failed;
    appendControl(c);
    if (sum) *sum += static_cast<unsigned char>(c);
    return protocol_.linkState();
}

LinkState BinaryFrames::sendBinByte(std::uint8_t byte, std::uint32_t* sum) {
    if (protocol_.linkState() != LinkState::Ready) return protocol_.linkState();
    if (refusedCallersFrame()) return LinkState::Failed;
    std::uint32_t travelled = 0;
    if (isReservedByte(byte)) {
        appendData(kEscape);
        appendData(static_cast<char>(byte + 0x40));
        travelled = static_cast<std::uint32_t>(kEscape) + byte + 0x40;
    } else {
        appendData(static_cast<char>(byte));
        travelled = byte;
    }
    if (sum) *sum += travelled;
    return protocol_.linkState();
}

LinkState BinaryFrames::sendBinChecksum(std::uint32_t sum, int digits) {
    if (protocol_.linkState() != LinkState::Ready) return protocol_.linkState();
    if (refusedCallersFrame()) return LinkState::Failed;
    const std::uint32_t value = checksumOf(sum, digits);
    for (int i = digits - 1; i >= 0 && protocol_.linkState() == LinkState::Ready; --i)
        appendControl(i < 8 ? hexDigit(value >> (4 * i)) : '0');
    return protocol_.linkState();
}

LinkState BinaryFrames::putHexData(std::uint32_t address, std::uint32_t count,
                                      const std::uint8_t* data) {
    if (count == 0) return LinkState::Ready;
    for (int i = 5; i >= 0; --i) sendBinChar(hexDigit(address >> (4 * i)), nullptr);
    if (count > 0x10000 || !data) return LinkState::Failed;
    // 65536 travels as "0000": the four digits keep only the low 16 bits.
    for (int i = 3; i >= 0; --i) sendBinChar(hexDigit(count >> (4 * i)), nullptr);
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i) sendBinByte(data[i], &sum);
    return sendBinChecksum(sum, 2);
}

std::optional<char> BinaryFrames::readBinaryChar() {
    const auto c = protocol_.readChar();
    if (!c) {
        protocol_.replyInDoubt();
        protocol_.setLinkState(LinkState::Failed);
        return std::nullopt;
    }
    if (*c == '!') {
        protocol_.answerNak();
        if (protocol_.linkState() != LinkState::Failed) protocol_.setLinkState(LinkState::Interrupted);
        return std::nullopt;
    }
    return c;
}

CommandResult BinaryFrames::receiveBinState() {
    const CommandResult state = readBinState();
    // Only a frame that goes on with its data is still owed.
    if (!state.ok()) protocol_.replyRead();
    return state;
}

CommandResult BinaryFrames::readBinState() {
    auto& errors = errorState();
    checksumMismatch_ = false;
    // A command that did not go has no reply to wait for: the send's error stands.
    if (!protocol_.nested() && protocol_.linkState() == LinkState::Failed) return CommandResult::noReply();
    protocol_.startReplyDeadline();
    auto open = readBinaryChar();
    if (!open) {
        if (protocol_.linkState() == LinkState::Interrupted) {
            errors.setError(kErrSecondNak);
            return CommandResult::binaryRefused();
        }
        return CommandResult::noReply();
    }
    if (*open != '(') {
        const char received = *open;
        protocol_.replyInDoubt();
        errors.setText(0, "(");
        errors.setText(1, std::string_view(&received, 1));
        errors.setError(kErrFrameMark);
        protocol_.setLinkState(LinkState::Failed);
        return CommandResult::noReply();
    }
    const auto state = readBinaryChar();
    if (!state) {
        if (protocol_.linkState() == LinkState::Interrupted) {
            errors.setError(kErrSecondNak);
            return CommandResult::binaryRefused();
        }
        return CommandResult::noReply();
    }
    if (*state != '0') {
        // A refusal carries no data we understand: drop it up to its end,
        // which comes within a text reply's length, or it is none.
        std::size_t dropped = 0;
        for (;;) {
            const auto c = protocol_.readChar();
            if (!c) {
                protocol_.replyInDoubt();
                break;
            }
            if (*c == ')') break;
            if (++dropped == ReplyBuffer::kSize) {
                protocol_.replyInDoubt();
                errors.setError(kErrUndefinedMonitorData);
                protocol_.setLinkState(LinkState::Failed);
                return CommandResult::noReply();
            }
        }
        protocol_.state()[MonitorState::CommandInProgress] = 0;
    }
    return MonitorProtocol::mapState(*state);
}

std::uint8_t BinaryFrames::receiveBinByte(std::uint32_t* sum) {
    if (protocol_.linkState() != LinkState::Ready) return 0;
    const auto c = readBinaryChar();
    if (!c) return 0;
    if (*c != kEscape) {
        if (sum) *sum += static_cast<unsigned char>(*c);
        return static_cast<std::uint8_t>(*c);
    }
    const auto escaped = readBinaryChar();
    if (!escaped) return 0;
    const auto letter = static_cast<std::uint8_t>(*escaped);
    if (letter == 'Q' || letter == 'S' || letter == '[' || letter == 'a') {
        if (sum) *sum += static_cast<std::uint32_t>(kEscape) + letter;
        return static_cast<std::uint8_t>(letter - 0x40);
    }
    return letter;
}

void BinaryFrames::receiveBinChecksum(std::uint32_t sum, int digits) {
    if (protocol_.linkState() != LinkState::Ready) return;
    std::uint32_t received = 0;
    bool valid = true;
    for (int i = 0; i < digits; ++i) {
        const auto c = readBinaryChar();
        if (!c) return;
        std::uint32_t digit = 0;
        if (*c >= '0' && *c <= '9') digit = static_cast<std::uint32_t>(*c - '0');
        else if (*c >= 'A' && *c <= 'F') digit = static_cast<std::uint32_t>(*c - 'A' + 10);
        else valid = false;
        received = (received << 4) | digit;
    }
    // The rest of the frame is still read by its length; the mismatch shows
    // in the link state once the end mark is in.
    if (!valid || received != checksumOf(sum, digits)) checksumMismatch_ = true;
}

LinkState BinaryFrames::receiveBinEnd() {
    const LinkState state = readBinEnd();
    protocol_.replyRead();
    return state;
}

LinkState BinaryFrames::readBinEnd() {
    protocol_.state()[MonitorState::CommandInProgress] = 0;
    const bool mismatch = checksumMismatch_;
    checksumMismatch_ = false;
    if (protocol_.linkState() != LinkState::Ready) return protocol_.linkState();
    const auto c = readBinaryChar();
    if (!c) return protocol_.linkState();
    if (*c != ')') {
        // Longer than its command asked: not this command's.
        const char received = *c;
        protocol_.replyInDoubt();
        errorState().setText(0, ")");
        errorState().setText(1, std::string_view(&received, 1));
        errorState().setError(kErrFrameMark);
        protocol_.setLinkState(LinkState::Failed);
    } else if (mismatch) {
        protocol_.setLinkState(LinkState::Interrupted);
    } else {
        protocol_.replyBelieved();
    }
    return protocol_.linkState();
}

}  // namespace qel::core::monitor
