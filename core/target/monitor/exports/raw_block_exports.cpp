// What a client's raw blocks send and read back, as exported.
#include "core/api/raw_blocks.h"
#include "core/target/monitor/monitor.h"

#include <cstddef>
#include <span>

using qel::core::monitor::monitor;

namespace {
// Reports to the text protocol the bytes a client has sent or taken as raw blocks. Null data or a
// non-positive length becomes an empty span, which is still reported.
std::span<const char> bytes(const char* data, std::int32_t length) {
    if (!data || length <= 0) return {};
    return {data, static_cast<std::size_t>(length)};
}
}  // namespace

extern "C" {

void QEL_RawBlockSent(const char* data, std::int32_t length, std::int32_t whole) {
    // Any non-zero whole counts as true.
    monitor().context.protocol.rawBlockSent(bytes(data, length), whole != 0);
}

void QEL_RawBlockTaken(const char* data, std::int32_t length) {
    monitor().context.protocol.rawBlockTaken(bytes(data, length));
}
}
