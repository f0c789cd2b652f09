// Reading one text reply frame "(" state data ")" from a stream of characters.
// Kept free of the link and of the error state so that it can be driven by a
// plain byte string (tests, fuzzing) as well as by the receive chunk.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace qel::core::monitor {

class CharSource {
public:
    virtual ~CharSource() = default;
    // The next character, or nullopt when the link failed.
    virtual std::optional<char> next() = 0;
};

// The state character at position 0, then the data without the closing ")".
class ReplyBuffer {
public:
    static constexpr std::size_t kSize = 1024;

    void clear() { length_ = 0; }
    bool full() const { return length_ == kSize; }
    void push(char c) {
        if (!full()) chars_[length_++] = c;
    }
    std::size_t length() const { return length_; }
    char state() const { return length_ > 0 ? chars_[0] : '\0'; }
    // Past the end of the reply a zero character.
    char at(std::size_t position) const { return position < length_ ? chars_[position] : '\0'; }
    std::string_view data() const {
        return length_ > 1 ? std::string_view(chars_.data() + 1, length_ - 1) : std::string_view();
    }

private:
    std::array<char, kSize> chars_{};
    std::size_t length_ = 0;
};

// How a reply read ended, from the frame reader up to the protocol's read
// of a command's reply.
enum class ReplyRead {
    Complete,         // state and data are in the buffer
    Failed,           // no usable reply; its reason is already recorded
    CloseBeforeOpen,  // ")" came before "("
    Refused,          // "!" refused the frame
    NoOpenMark,       // kMaxSkippedBeforeOpen characters came without "("
    SendAgain,        // refused, or a checksum error, once: the frame goes again
};

// Line noise before a reply is skipped, but a peer that never sends "(" must
// not keep the reader busy for ever: past this many characters the read ends.
// Far more than any leftover of an earlier reply or a wake-up sequence.
inline constexpr std::size_t kMaxSkippedBeforeOpen = 65536;

// Reads at most kMaxSkippedBeforeOpen + ReplyBuffer::kSize + 1 characters.
ReplyRead readReplyFrame(CharSource& source, ReplyBuffer& reply);

// A source over bytes in memory; it gives out at their end.
class SpanSource final : public CharSource {
public:
    explicit SpanSource(std::span<const char> bytes) : bytes_(bytes) {}
    std::optional<char> next() override {
        if (position_ >= bytes_.size()) return std::nullopt;
        return bytes_[position_++];
    }
    std::size_t consumed() const { return position_; }

private:
    std::span<const char> bytes_;
    std::size_t position_ = 0;
};

struct ParsedReply {
    ReplyRead outcome = ReplyRead::Failed;
    ReplyBuffer reply;
    std::size_t consumed = 0;
};

// The whole reader as a pure function of its input.
ParsedReply parseReplyFrame(std::span<const char> bytes);

}  // namespace qel::core::monitor
