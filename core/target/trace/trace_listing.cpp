/*
 * Rebuilds one listing entry from recorded bus cycles. A search back from the wanted cycle finds a
 * first fetch, where the modelled instruction queue can start empty. The cycles from there are
 * replayed: fetches fill the queue, and the status in a cycle's successor tells how many bytes
 * leave it. Those bytes are disassembled as one instruction, and a vector read adds an interrupt
 * line or stands alone. The queue, opcode and vector members are scratch state reset by entry(),
 * so calls on one object must not overlap.
 */
#include "core/target/trace/trace_listing.h"

#include "core/target/error_state.h"
#include "core/target/trace/trace_errors.h"

#include <cstdio>
#include <cstdlib>

namespace qel::core::trace {
namespace {

constexpr std::uint32_t kAddressMask = 0xFFFFFF;

// Pads with blanks or cuts `text` so that it ends at `column`.
void toColumn(std::string& line, std::size_t column) { line.resize(column, ' '); }

}  // namespace

const char* TraceListing::title() {
    return "Address Data BUS BIU  R/W  RWT  CPU OPC OPR B-T Q-T 76543210   h\" m' s: ms. us";
}

std::optional<std::int32_t> TraceListing::startBefore(std::int32_t c) {
    TraceRecord r;
    std::int32_t i = c;
    for (;; --i) {
        if (!access_.fetch(i, r)) return std::nullopt;
        if (isFirstFetch(r.status)) break;
    }
    TraceRecord before;
    // On a byte-wide bus the two bytes of a word can arrive as two first fetches. With 1000h in
    // cycle 10 and 1001h in cycle 11, a search from 11 must return 10, or the replay would lack
    // the even byte.
    if (isByteBus(r.status) && access_.fetch(i - 1, before) && isByteBus(before.status) &&
        isFirstFetch(before.status)) {
        --i;
        r = before;
    }
    const std::uint32_t address = r.address & kAddressMask;
    if (address & 1) {
        // The odd byte of a byte-wide bus may be the partner of an even one.
        for (std::int32_t j = i - 1; access_.fetch(j, before); --j) {
            if (!isFetch(before.status)) continue;
            const std::uint32_t a = before.address & kAddressMask;
            if (a > address || address - a > 1) break;
            if (a + 1 == address && isByteBus(before.status) && isFirstFetch(before.status)) {
                i = j;
                break;
            }
        }
    }
    return i;
}

bool TraceListing::entry(std::int32_t c, ListingEntry& out) {
    out = ListingEntry{};
    out.next = kNoNext;
    opcodeCount_ = 0;
    queue_.clear();
    vectorSeen_ = false;
    auto from = startBefore(c);
    if (!from) {
        TraceRecord r;
        // No first fetch lies at or before c, so the replay begins at the first one after it.
        for (std::int32_t i = c;; ++i) {
            if (!access_.fetch(i, r)) return false;
            if (isFirstFetch(r.status)) {
                from = i;
                break;
            }
        }
    }
    entryCycle_ = c;
    entryAddress_ = 0;
    if (!collect(c, *from, out)) return false;
    out.start = entryCycle_;

    std::string instructionLine;
    if (!vectorSeen_ || opcodeCount_ > 0) {
        DisassembledText text;
        if (!services_.disassemble(entryAddress_, std::span(opcode_.data(), opcodeCount_), text)) return false;
        std::string columns = text.address;
        toColumn(columns, 9);
        columns += text.code;
        toColumn(columns, 24);
        columns += services_.symbol(entryAddress_);
        toColumn(columns, 34);
        columns += text.instruction;
        toColumn(columns, 65);
        TraceRecord startRecord;
        if (access_.fetch(entryCycle_, startRecord)) columns += services_.timeText(startRecord.time);
        char head[16];
        // Widening before abs() keeps the most negative cycle from overflowing, and the modulo
        // limits the number to eight digits, so sign, digits, two blanks and terminator take at
        // most 12 of the 16 bytes. Cycle -42 gives "-00042  ".
        std::snprintf(head, sizeof head, "%s%05d  ", entryCycle_ < 0 ? "-" : " ",
                      static_cast<int>(std::abs(static_cast<long long>(entryCycle_)) % 100000000));
        instructionLine = head + columns;
    }
    if (!vectorSeen_) {
        out.line = std::move(instructionLine);
        out.lines = 1;
        return true;
    }
    char text[80];
    std::snprintf(text, sizeof text, "   +++  INTERRUPT ---> VECTOR ADDRESS in $%06lX",
                  static_cast<unsigned long>(vectorAddress_ & kAddressMask));
    std::string interrupt = text;
    // Column 73 is the 8 characters of a five-digit cycle head plus the 65 of the instruction
    // columns, so both time stamps line up.
    interrupt.resize(73, ' ');
    TraceRecord vector;
    if (access_.fetch(vectorCycle_, vector)) interrupt += services_.timeText(vector.time);
    if (opcodeCount_ == 0) {
        out.line = std::move(interrupt);
        out.lines = 1;
    } else {
        out.line = std::move(instructionLine);
        out.interruptLine = std::move(interrupt);
        out.lines = 2;
    }
    return true;
}

bool TraceListing::collect(std::int32_t c, std::int32_t from, ListingEntry& out) {
    // The end of the recorded trace ends an entry as it stands.
    auto endOfTrace = [&] {
        // Any other fetch error fails the entry instead of closing it.
        if (errorState().error() != err::kOutsideTrace) return false;
        out.next = kNoNext;
        return true;
    };
    auto statusOf = [&](std::int32_t i, QueueStatus& q) {
        TraceRecord successor;
        if (!access_.fetch(i + 1, successor)) return false;
        q = queueStatus(successor.status);
        return true;
    };
    auto takeByte = [&](bool starts, std::int32_t i) {
        const auto b = queue_.take();
        if (!b) {
            errorState().raise(err::kOutsideTrace);
            return false;
        }
        // Bytes that continue an instruction whose start the trace does not
        // hold make no instruction; keeping them would let an entry end
        // where it began, and a listing would never move on.
        if (!starts && opcodeCount_ == 0) return true;
        if (opcodeCount_ == kMaxOpcodeBytes) {
            errorState().raise(err::kDisassembly);
            return false;
        }
        if (starts) {
            // The entry is dated by the cycle whose status reports its first byte leaving the
            // queue, not by the earlier cycle that fetched it.
            entryCycle_ = i;
            entryAddress_ = b->address;
        }
        opcode_[opcodeCount_++] = b->byte;
        return true;
    };

    bool afterEvenByteFirst = false;
    for (std::int32_t i = from;; ++i) {
        TraceRecord r;
        if (!access_.fetch(i, r)) return endOfTrace();
        const std::uint16_t s = r.status;
        // Opcode bytes gathered so far stay as the interrupted instruction; the search below sets
        // only where the next entry starts.
        if (isFirstFetch(s) && vectorSeen_) {
            // The interrupt's handler begins where its first instruction starts.
            for (std::int32_t j = i;; ++j) {
                QueueStatus q;
                if (!statusOf(j, q)) return endOfTrace();
                if (q.valid && q.n > 0) {
                    out.next = j;
                    return true;
                }
            }
        }
        // A first fetch starts a new code stream, so bytes still queued from the old one are
        // dropped. The odd half directly after an even byte-wide first fetch is exempt, since
        // clearing there would lose the even byte just queued.
        if (isFirstFetch(s) && !afterEvenByteFirst) queue_.clear();
        if (isFetch(s)) queue_.fetch(i, r);
        afterEvenByteFirst = isFirstFetch(s) && isByteBus(s) && (r.address & 1) == 0;
        const std::uint32_t address = r.address & kAddressMask;
        // Vector reads before c are passed over during the replay, and a second one does not
        // replace the first.
        if (isVectorRead(s) && i >= c && address != 0 && !vectorSeen_) {
            vectorSeen_ = true;
            vectorAddress_ = address;
            vectorCycle_ = i;
            if (opcodeCount_ == 0) {
                entryCycle_ = i;
                entryAddress_ = address;
            }
        }
        QueueStatus q;
        if (!statusOf(i, q)) return endOfTrace();
        if (!q.valid) continue;
        // Continuing bytes go first because they complete the instruction already open. With m = 1
        // and n = 2, one byte ends the old instruction and two open the next.
        for (int k = 0; k < q.m; ++k)
            if (!takeByte(false, i)) return false;
        if (q.n >= 1 && opcodeCount_ > 0) {
            out.next = i;
            // An instruction that began before c was replayed just to keep the queue in step, so
            // it is discarded. For c = 120 and starts at 115, 121 and 126, the one at 115 is
            // dropped at 121, and the one at 121 is returned at 126 with next = 126.
            if (entryCycle_ >= c) return true;
            opcodeCount_ = 0;
        }
        for (int k = 0; k < q.n; ++k)
            if (!takeByte(k == 0, i)) return false;
    }
}

}  // namespace qel::core::trace
