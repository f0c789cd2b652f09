#include "core/target/monitor/link/reply_frame_reader.h"

namespace qel::core::monitor {

FrameRead readReplyFrame(CharSource& source, ReplyBuffer& reply) {
    reply.clear();
    // Anything before "(" is line noise, except the two marks that mean
    // something on their own.
    for (std::size_t skipped = 0;; ++skipped) {
        if (skipped == kMaxSkippedBeforeOpen) return FrameRead::NoOpenMark;
        const auto c = source.next();
        if (!c) return FrameRead::LinkFailed;
        if (*c == '(') break;
        if (*c == ')') return FrameRead::CloseBeforeOpen;
        if (*c == '!') return FrameRead::Nak;
    }
    const auto state = source.next();
    if (!state) return FrameRead::LinkFailed;
    if (*state == '!') return FrameRead::Nak;
    reply.push(*state);
    // A reply longer than the buffer is taken as far as it fits; the rest is
    // discarded when the next command starts.
    while (!reply.full()) {
        const auto c = source.next();
        if (!c) return FrameRead::LinkFailed;
        if (*c == ')') break;
        if (*c == '!') return FrameRead::Nak;
        reply.push(*c);
    }
    return FrameRead::Complete;
}

ParsedReply parseReplyFrame(std::span<const char> bytes) {
    ParsedReply parsed;
    SpanSource source(bytes);
    parsed.outcome = readReplyFrame(source, parsed.reply);
    parsed.consumed = source.consumed();
    return parsed;
}

}  // namespace qel::core::monitor
