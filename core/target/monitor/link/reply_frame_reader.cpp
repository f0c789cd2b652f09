#include "core/target/monitor/link/reply_frame_reader.h"

namespace qel::core::monitor {

ReplyRead readReplyFrame(CharSource& source, ReplyBuffer& reply) {
    reply.clear();
    // Anything before "(" is line noise, except the two marks that mean
    // something on their own.
    for (std::size_t skipped = 0;; ++skipped) {
        if (skipped == kMaxSkippedBeforeOpen) return ReplyRead::NoOpenMark;
        const auto c = source.next();
        if (!c) return ReplyRead::Failed;
        if (*c == '(') break;
        if (*c == ')') return ReplyRead::CloseBeforeOpen;
        if (*c == '!') return ReplyRead::Refused;
    }
    const auto state = source.next();
    if (!state) return ReplyRead::Failed;
    if (*state == '!') return ReplyRead::Refused;
    reply.push(*state);
    // A reply longer than the buffer is taken as far as it fits; the rest is
    // discarded when the next command starts.
    while (!reply.full()) {
        const auto c = source.next();
        if (!c) return ReplyRead::Failed;
        if (*c == ')') break;
        if (*c == '!') return ReplyRead::Refused;
        reply.push(*c);
    }
    return ReplyRead::Complete;
}

ParsedReply parseReplyFrame(std::span<const char> bytes) {
    ParsedReply parsed;
    SpanSource source(bytes);
    parsed.outcome = readReplyFrame(source, parsed.reply);
    parsed.consumed = source.consumed();
    return parsed;
}

}  // namespace qel::core::monitor
