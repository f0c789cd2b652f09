/*
 * Turns executed instructions into the bus cycles they would show. For each instruction,
 * executed() fills the modelled queue through fetch(), takes the instruction out of it, then adds
 * its data accesses; all of these end in emit(), which stamps and stores the cycle. A queue status
 * is held back and attached to the next recorded cycle, so settle() must follow the last
 * instruction of a run. Cycles are counted by absolute index, which range() and at() convert to
 * numbers relative to the pass point.
 */
#include "simtarget/trace_recorder.h"

#include <algorithm>

#include "core/target/trace/trace_record.h"

namespace qel::sim {

namespace tb = qel::core::trace::bit;
using qel::core::trace::queueStatusBits;

namespace {
constexpr uint16_t kFirstFetch = tb::kBusKind | tb::kCodeFetch;
constexpr uint16_t kFollowFetch = tb::kBusKind | tb::kCodeFetch | tb::kFetchFollow;
constexpr uint16_t kVector = tb::kBusKind;
constexpr uint64_t kTimeMask = (uint64_t{1} << 40) - 1;
}  // namespace

bool TraceRecorder::byteWide(uint32_t address) const {
    return std::any_of(byteWide_.begin(), byteWide_.end(),
                       [&](const MemoryArea& a) { return address >= a.first && address <= a.last; });
}

// The clock and the recording switch are left alone, so times continue across runs; clearing the
// sync flag makes the next instruction refill the queue model.
void TraceRecorder::clear() {
    cycles_.clear();
    dropped_ = 0;
    passIndex_ = -1;
    pendingStatus_ = 0;
    synced_ = false;
}

void TraceRecorder::emit(uint32_t address, uint16_t data, uint16_t status) {
    // Each bus cycle takes two clock cycles.
    time_ = (time_ + 2) & kTimeMask;
    // The clock has already advanced, so a stopped recording leaves a gap in time; a pending
    // status stays pending.
    if (!recording_) return;
    status |= pendingStatus_;
    pendingStatus_ = 0;
    cycles_.push_back({address & kAddressMask, data, status, time_});
    if (cycles_.size() > kCapacity) {
        cycles_.pop_front();
        // Counting the dropped cycles keeps absolute indexes valid: a cycle's index is this count
        // plus its position in the deque.
        ++dropped_;
    }
}

void TraceRecorder::runStarted(uint32_t pc) {
    clear();
    flush(pc);
}

void TraceRecorder::flush(uint32_t pc) {
    fetchAddress_ = pc & kAddressMask;
    queued_ = 0;
    // A byte-wide area delivers an even start as two cycles, and both count as first fetches: from
    // 0x1000, the cycles at 0x1000 and 0x1001 are first and 0x1002 follows.
    firstFetches_ = byteWide(pc) && (pc & 1) == 0 ? 2 : 1;
    synced_ = true;
}

void TraceRecorder::fetch(const TargetMemory& memory) {
    const uint32_t a = fetchAddress_;
    uint16_t status = firstFetches_ > 0 ? kFirstFetch : kFollowFetch;
    if (firstFetches_ > 0) --firstFetches_;
    if (byteWide(a)) {
        emit(a, memory.read(a), status | tb::kByteBus);
        fetchAddress_ = (a + 1) & kAddressMask;
        queued_ += 1;
        return;
    }
    // A word fetch at an odd address brings only the odd byte, in the high half.
    const uint32_t even = a & ~1u;
    const auto word = static_cast<uint16_t>(memory.read(even) | memory.read(even + 1) << 8);
    emit(a, word, status);
    const uint32_t got = (a & 1) ? 1 : 2;
    fetchAddress_ = (a + got) & kAddressMask;
    queued_ += got;
}

void TraceRecorder::access(const BusAccess& a) {
    const uint16_t kind = a.kind == BusKind::Vector ? kVector : a.kind == BusKind::Write ? tb::kWrite : 0;
    uint32_t at = a.address;
    uint32_t left = a.bytes;
    uint32_t value = a.value;
    // Splits the access by alignment and bus width. In a word-wide area, three bytes 0x332211 at
    // 0x1001 become 0x1100 at 0x1001, then the word 0x3322 at 0x1002.
    while (left > 0) {
        if (byteWide(at)) {
            emit(at, value & 0xFF, kind | tb::kByteBus | (a.kind == BusKind::Vector ? 0 : tb::kByteLane));
            value >>= 8;
            ++at;
            --left;
        } else if ((at & 1) == 0 && left >= 2) {
            emit(at, value & 0xFFFF, kind);
            value >>= 16;
            at += 2;
            left -= 2;
        } else {
            // A single byte travels on its own half of the bus.
            const auto lane = static_cast<uint16_t>((at & 1) ? (value & 0xFF) << 8 : value & 0xFF);
            emit(at, lane, kind | (a.kind == BusKind::Vector ? 0 : tb::kByteLane));
            value >>= 8;
            ++at;
            --left;
        }
    }
}

void TraceRecorder::executed(const BusLog& log, uint32_t nextPc, const TargetMemory& memory) {
    const uint32_t start = log.instructionAddress;
    // The oldest queued byte lies at the fetch address minus the queued count, for example 0x1004
    // - 2 = 0x1002. If that is not this instruction, the queue content is useless and fetching
    // starts over.
    if (!synced_ || ((fetchAddress_ - queued_) & kAddressMask) != start) flush(start);
    while (queued_ < log.instructionLength) fetch(memory);
    // The even byte of a byte-wide fetch always comes with its odd partner.
    if (byteWide((fetchAddress_ - 1) & kAddressMask) && (fetchAddress_ & 1) == 1) fetch(memory);
    // The instruction leaves the queue: up to three bytes start it, up to
    // three more per cycle continue it.
    uint32_t rest = log.instructionLength;
    bool first = true;
    // Seven bytes leave as 3, 3 and 1. The status is set after its cycle is emitted, so it appears
    // on the following one; the last is left for a data access, the next fetch or settle().
    while (rest > 0) {
        const int n = first ? static_cast<int>(std::min<uint32_t>(rest, 3)) : 0;
        const int m = first ? 0 : static_cast<int>(std::min<uint32_t>(rest, 3));
        emit(start, 0, tb::kIgnore);
        pendingStatus_ = queueStatusBits(n, m);
        rest -= static_cast<uint32_t>(n + m);
        first = false;
    }
    // Bytes fetched beyond this instruction stay queued for the next one.
    queued_ -= log.instructionLength;
    for (const auto& a : log.accesses) access(a);
    if (nextPc != ((start + log.instructionLength) & kAddressMask)) flush(nextPc);
}

void TraceRecorder::settle() {
    if (pendingStatus_ != 0) emit(fetchAddress_, 0, tb::kIgnore);
}

void TraceRecorder::markPass() {
    // Stored as an absolute index so it still names the same cycle after older ones are dropped.
    if (!cycles_.empty()) passIndex_ = dropped_ + static_cast<int64_t>(cycles_.size()) - 1;
}

bool TraceRecorder::range(int32_t& first, int32_t& last) const {
    if (cycles_.empty()) return false;
    const int64_t newest = dropped_ + static_cast<int64_t>(cycles_.size()) - 1;
    const int64_t zero = passIndex_ >= 0 ? passIndex_ : newest;
    // With 100 cycles, none dropped and the pass at index 40, the numbers run from -40 to 59.
    // Clamping can leave nothing: once the pass lies more than 32,767 cycles before the oldest
    // kept cycle, first exceeds last and the result is false.
    first = static_cast<int32_t>(std::max<int64_t>(dropped_ - zero, kLowest));
    last = static_cast<int32_t>(std::min<int64_t>(newest - zero, kHighest));
    return first <= last;
}

const SimTraceCycle* TraceRecorder::at(int32_t number) const {
    int32_t first = 0;
    int32_t last = 0;
    if (!range(first, last) || number < first || number > last) return nullptr;
    const int64_t newest = dropped_ + static_cast<int64_t>(cycles_.size()) - 1;
    const int64_t zero = passIndex_ >= 0 ? passIndex_ : newest;
    return &cycles_[static_cast<std::size_t>(zero + number - dropped_)];
}

}  // namespace qel::sim
