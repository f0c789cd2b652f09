/*
 * Answers the COM_ calls from one simulated board that lives as long as the process. A send runs
 * the board's session on the bytes and queues its reply, and receives take that queue from the
 * front. The size and error of a receive stay behind for the query calls.
 */
#include "fuzz/board_transport.h"

#include "core/target/monitor/link/monitor_link.h"
#include "simtarget/simulated_board.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

namespace {

struct BoardLink {
    qel::sim::SimulatedBoard board{qel::sim::SimOptions{}};
    std::string pending;
    std::int32_t lastSize = 0;
    std::int32_t lastError = 0;
};

BoardLink& link() {
    static BoardLink state;
    return state;
}

}  // namespace

namespace qel::fuzz {

void resetBoardTransport() {
    // The last size and error are left as they were.
    link().pending.clear();
    link().board.session.restart();
}

}  // namespace qel::fuzz

// Unmangled names with default visibility can be looked up at run time even where symbols are
// hidden by default.
#define QEL_FUZZ_EXPORT extern "C" __attribute__((visibility("default")))

QEL_FUZZ_EXPORT int COM_Open(int, char*, int) { return 1; }
QEL_FUZZ_EXPORT int COM_Close() { return 1; }
QEL_FUZZ_EXPORT int COM_SetTimeOut(int) { return 1; }
QEL_FUZZ_EXPORT int COM_Lock() { return 1; }
QEL_FUZZ_EXPORT int COM_UnLock() { return 1; }

QEL_FUZZ_EXPORT int COM_Is_Open(int* kind) {
    if (kind) *kind = 1;
    return 1;
}

QEL_FUZZ_EXPORT int COM_SendBlock(const char* data, int length) {
    if (!data || length < 0) return 0;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data), std::size_t(length));
    link().pending += link().board.session.receive(bytes);
    return 1;
}

QEL_FUZZ_EXPORT int COM_ReceiveBlock(char* buffer, int length) {
    auto& l = link();
    if (!buffer || length < 0) return 0;
    // With 3 bytes pending and 8 asked for, the 3 are copied and consumed, yet the call returns 0
    // with the short-read error.
    const std::size_t size = std::min(l.pending.size(), std::size_t(length));
    std::copy_n(l.pending.begin(), size, buffer);
    l.pending.erase(0, size);
    l.lastSize = std::int32_t(size);
    if (size == std::size_t(length)) return 1;
    // A later full read does not clear this.
    l.lastError = std::int32_t(size == 0 ? qel::core::monitor::kErrTimeOut : qel::core::monitor::kErrShortRead);
    return 0;
}

QEL_FUZZ_EXPORT int COM_ReceivePolling(int* waiting) {
    if (waiting) *waiting = std::int32_t(link().pending.size());
    return 1;
}

QEL_FUZZ_EXPORT int COM_Return_data_size(int* count) {
    if (count) *count = link().lastSize;
    return 1;
}

QEL_FUZZ_EXPORT std::int32_t COM_GetLastError() { return link().lastError; }
