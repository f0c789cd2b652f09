/*
 * Decides what a single bus cycle means to the kernel analysis. Reads are matched by address
 * against the two vector areas; writes pass through kernelWrite, which filters and decodes them,
 * and are then told apart by width and address. No state is kept between calls.
 */
#include "addins/rtos/kntrace/kernel_cycle_classes.h"

#include "core/target/trace/data_access.h"
#include "core/target/trace/trace_record.h"

namespace qel::rtos {

namespace {

namespace tr = qel::core::trace;

tr::TraceRecord asRecord(const QelTraceRecord& c) {
    tr::TraceRecord r;
    r.address = c.address;
    r.data = c.data;
    r.status = c.status;
    r.time = c.time;
    return r;
}

std::uint32_t address24(const QelTraceRecord& c) { return c.address & 0xFFFFFF; }

std::optional<KernelWrite> writeOfSize(const QelTraceRecord& c, int size) {
    std::optional<KernelWrite> w = kernelWrite(c);
    // Width is part of the match because a word and a byte written to the same sysTrc address mean
    // different things.
    if (!w || w->size != size) return std::nullopt;
    return w;
}

}  // namespace

std::optional<KernelWrite> kernelWrite(const QelTraceRecord& c) {
    if (c.status & (kCycleIgnored | kCycleWriteRejected)) return std::nullopt;
    const std::optional<tr::DataAccess> access = tr::dataAccess(asRecord(c));
    if (!access || access->direction != 2) return std::nullopt;
    return KernelWrite{access->address, access->data, access->size};
}

bool IsVectorFetch(const KernelSymbols& s, const QelTraceRecord& c) {
    if (c.status & (kCycleIgnored | tr::bit::kWrite)) return false;
    if (!tr::isVectorRead(c.status)) return false;
    const std::uint32_t a = address24(c);
    const bool fixed = a >= kFixedVectorBase && a <= kFixedVectorEnd;
    // The first comparison keeps the unsigned subtraction from wrapping; offsets 0 to 255 cover 64
    // slots of 4 bytes.
    const bool table = a >= s.intVector && a - s.intVector <= 255;
    return fixed || table;
}

std::optional<std::uint32_t> GetVectorNumber(const KernelSymbols& s, const QelTraceRecord& c) {
    if (!IsVectorFetch(s, c)) return std::nullopt;
    const std::uint32_t a = address24(c);
    if (a >= kFixedVectorBase && a <= kFixedVectorEnd) {
        const std::uint32_t offset = a - (kFixedVectorBase + 2);
        if (a < kFixedVectorBase + 2 || offset % 4 != 0 || offset / 4 >= kFixedVectorCount) return std::nullopt;
        return kFirstFixedVector + offset / 4;
    }
    if (a < s.intVector + 2) return std::nullopt;
    // The read at byte 2 of a slot counts: intVector + 194 gives offset 192 and vector 48, while
    // intVector + 192 gives 190, no multiple of 4, and so no vector.
    const std::uint32_t offset = a - (s.intVector + 2);
    if (offset % 4 != 0) return std::nullopt;
    return offset / 4;
}

bool IsRunTaskWrite(const KernelSymbols& s, const QelTraceRecord& c) {
    const std::optional<KernelWrite> w = writeOfSize(c, 1);
    return w && w->address == s.runTsk;
}

bool IsSysTrcWordWrite(const KernelSymbols& s, const QelTraceRecord& c) {
    const std::optional<KernelWrite> w = writeOfSize(c, 2);
    return w && w->address == s.sysTrc;
}

bool IsSysTrcByteWrite(const KernelSymbols& s, const QelTraceRecord& c) {
    const std::optional<KernelWrite> w = writeOfSize(c, 1);
    return w && w->address == s.sysTrc;
}

std::optional<std::uint32_t> TaskStatusWriteId(const KernelSymbols& s, const QelTraceRecord& c) {
    const std::optional<KernelWrite> w = writeOfSize(c, 1);
    // One status byte per task, with ids from 1: for numTsk 3, tcbStat + 2 gives id 3 and tcbStat
    // + 3 gives none.
    if (!w || s.numTsk == 0 || w->address < s.tcbStat || w->address - s.tcbStat >= s.numTsk) return std::nullopt;
    return w->address - s.tcbStat + 1;
}

}  // namespace qel::rtos
