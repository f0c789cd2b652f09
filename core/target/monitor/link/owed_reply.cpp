#include "core/target/monitor/link/owed_reply.h"

#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/monitor/link/reply_frame_reader.h"

namespace qel::core::monitor {
namespace {

constexpr char kEscapeChar = 0x1B;
// Every binary reply ends its data with a two-digit checksum unless said.
constexpr std::uint64_t kChecksumDigits = 2;

std::optional<std::uint32_t> hexField(std::string_view text, std::size_t at, std::size_t digits) {
    if (text.size() < at + digits) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[at + i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

std::uint16_t codeOf(std::string_view command) {
    if (command.size() < 2) return 0;
    return static_cast<std::uint16_t>((static_cast<unsigned char>(command[0]) << 8) |
                                      static_cast<unsigned char>(command[1]));
}

}  // namespace

ReplyShape replyShapeOf(std::string_view command) {
    const std::uint16_t c = codeOf(command);
    if (c == code::kDump) {
        // Address (6), access ("1" words), count (4); a count of 0 says nothing sure.
        const auto count = hexField(command, 9, 4);
        if (command.size() != 13 || !count || *count == 0) return ReplyShape::binaryOf(std::nullopt);
        const std::uint64_t bytes = command[8] == '1' ? 2ull * *count : *count;
        return ReplyShape::checkedBinaryOf(bytes + kChecksumDigits);
    }
    // Their lengths come from elsewhere (an earlier reply, a mask, the data themselves).
    if (c == code::kRamMonitorData || c == code::kTraceRead || c == code::kCoverageRead)
        return ReplyShape::binaryOf(std::nullopt);
    return ReplyShape::text();
}

OwedReply::OwedReply(ReplyShape shape) : shape_(shape) {}

std::size_t OwedReply::maxLength() const {
    // The noise a reply's own read skips before its "(", then the frame: a
    // text reply is far shorter than the reply buffer's few lines; binary
    // data may travel escaped, two characters a unit.
    constexpr std::size_t kTextFrame = 4 * ReplyBuffer::kSize;
    // Data that say their own length: the largest the monitor sends.
    constexpr std::size_t kUncountedData = 320 * 1024;
    std::size_t frame = kTextFrame;
    if (shape_.binary) frame += shape_.units ? 2 * static_cast<std::size_t>(*shape_.units) : kUncountedData;
    return kMaxSkippedBeforeOpen + frame;
}

bool OwedReply::takeCounted(char c) {
    // A checksum digit travels as it is; a data byte may be escaped.
    const bool digit = shape_.checked && unitsLeft_ <= kChecksumDigits;
    if (!digit && !escaped_ && c == kEscapeChar) {
        escaped_ = true;
        sum_ += static_cast<unsigned char>(c);
        return true;
    }
    escaped_ = false;
    if (digit) {
        std::uint32_t value = 0;
        if (c >= '0' && c <= '9') value = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') value = static_cast<std::uint32_t>(c - 'A' + 10);
        else digitsValid_ = false;
        digits_ = digits_ * 16 + value;
    } else {
        sum_ += static_cast<unsigned char>(c);
    }
    if (--unitsLeft_ > 0) return true;
    stage_ = Stage::EndMark;
    return !shape_.checked || (digitsValid_ && digits_ == ((0u - sum_) & 0xFFu));
}

OwedReply::Step OwedReply::take(char c) {
    // A bare "!" is never part of a reply: a data byte 0x21 travels escaped.
    if (c == '!') return Step::Refused;
    switch (stage_) {
    case Stage::BeforeOpen:
        // Anything before "(" is line noise, a stray ")" included.
        if (c == '(') stage_ = shape_.binary ? Stage::BinaryState : Stage::TextBody;
        return Step::More;
    case Stage::BinaryState:
        // A state is a letter or a digit.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return Step::Misfit;
        if (c != '0') stage_ = Stage::TextBody;  // a refusal by state: text up to ")"
        else if (!shape_.units) stage_ = Stage::UncountedData;
        else if ((unitsLeft_ = *shape_.units) == 0) stage_ = Stage::EndMark;
        else stage_ = Stage::CountedData;
        return Step::More;
    case Stage::TextBody:
        if (c == ')') return Step::Ended;
        // Text replies hold hexadecimal fields and plain characters: a "("
        // opens the next frame, a control byte or one past ASCII is binary
        // data.
        if (c == '(' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return Step::Misfit;
        return Step::More;
    case Stage::CountedData:
        return takeCounted(c) ? Step::More : Step::Misfit;
    case Stage::UncountedData:
        return Step::More;
    case Stage::EndMark:
        return c == ')' ? Step::Ended : Step::Misfit;
    }
    return Step::More;
}

}  // namespace qel::core::monitor
