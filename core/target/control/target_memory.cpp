/*
 * Checks an address range, then breaks the read, write, fill or copy into monitor commands small
 * enough that a STOP can be taken between them. Writes go out as one-unit fill commands through
 * writeUnits, fills as block fills, and copies either as monitor moves or, in move16, as a dump
 * followed by unit writes. A LongWrite made after the argument checks is told through goOn how
 * many bytes are done, and a false answer ends the work. The read cache is cleared around the
 * changes, before kMemoryWritten is raised, so that a read made in answer to the event does not
 * get old bytes.
 */
#include "core/target/control/target_memory.h"

#include "core/target/control/long_write.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"

#include <algorithm>
#include <vector>

namespace qel::core::control {
namespace {

// Bytes per block of a long fill. It is even, so a block of a 16-bit fill ends on a whole word and
// the pattern carries on unchanged in the next.
constexpr std::uint32_t kFillBlock = 32768;
// A fill with a 4-byte pattern goes piece by piece, each piece whole (its
// low halves, then its high halves) before the next begins: a STOP between
// two pieces leaves a range that is filled up to a point and untouched
// after it, never one holding only low halves.
constexpr std::uint32_t kLongFillPiece = 1024;
// Bytes per move command, and the largest buffer of a 16-bit copy. It must stay even: move16Up
// relies on full pieces having no odd byte left over.
constexpr std::uint32_t kMoveBlock = 8192;
// The comparisons against this are strict, so 65535 is the largest count that passes.
constexpr std::uint64_t kMaxBytes = 65536;

// Event delivery held back for the time of an operation that writes often.
class EventsHeldBack {
public:
    EventsHeldBack() { coreFrame().events().setRequestMode(0); }
    ~EventsHeldBack() { coreFrame().events().setRequestMode(1); }
    EventsHeldBack(const EventsHeldBack&) = delete;
    EventsHeldBack& operator=(const EventsHeldBack&) = delete;
};

}  // namespace

bool TargetMemory::checkAddress(std::uint32_t address) {
    return address <= kTopAddress || raiseFailure(err::kAddressRange);
}

bool TargetMemory::checkRange(std::uint32_t address, std::uint64_t count, std::uint32_t unit) {
    if (address > kTopAddress) return raiseFailure(err::kAddressRange);
    // Zero is refused first, since count - 1 would wrap. The room above the address is compared by
    // subtraction, so no sum can overflow: at 0xFFFFFE two bytes pass (1 < 1 is false) and three
    // fail (1 < 2). The size limit applies to count times unit, so with Unit::Word a count of
    // 32767 passes and 32768 does not.
    if (count == 0 || kTopAddress - address < count - 1 || count * unit >= kMaxBytes)
        return raiseFailure(err::kAddressRange);
    return true;
}

// Same range rule as checkRange, but the unit does not enter into the limit: up to 65535 bytes
// pass at any width.
bool TargetMemory::checkWriteRange(std::uint32_t address, std::uint64_t count) {
    if (address > kTopAddress) return raiseFailure(err::kAddressRange);
    if (count == 0 || kTopAddress - address < count - 1 || count >= kMaxBytes) return raiseFailure(err::kAddressRange);
    return true;
}

bool TargetMemory::checkValueSize(std::uint32_t size) {
    return (size >= 1 && size <= 4) || raiseFailure(err::kBadSize);
}

bool TargetMemory::dump(std::uint32_t address, char access, std::span<std::uint8_t> out) {
    // The monitor counts in access units: 16-bit access asks for half as many units as out has
    // bytes. No range is checked here, so callers do that first.
    const std::int32_t units = static_cast<std::int32_t>(access == '1' ? out.size() / 2 : out.size());
    return t_.monitor().memory.dump(address, access, units, out).ok();
}

bool TargetMemory::read(std::uint32_t address, Unit unit, bool cached, std::span<std::uint8_t> out) {
    if (!checkRange(address, out.size(), std::uint32_t(unit))) return false;
    // The odd-count rule below applies to direct reads alone; a cached read hands its unit and
    // length to the cache as they are.
    if (cached) return t_.cache().read(address, int(unit), out);
    if (unit == Unit::Word) {
        if (out.size() % 2 != 0) return raiseFailure(err::kOddCount);
        return dump(address, '1', out);
    }
    // Unit::Long has no access kind of its own and is read as bytes, like Unit::Byte.
    return dump(address, '0', out);
}

bool TargetMemory::readValues(std::uint32_t address, Unit unit, bool cached, std::uint32_t size,
                              std::span<std::uint32_t> values) {
    const std::uint64_t bytes = std::uint64_t(values.size()) * size;
    // Done before the buffer is allocated, which bounds its size. A value size of 0 makes bytes 0
    // and so fails here with the range error, not with kBadSize.
    if (!checkRange(address, bytes, std::uint32_t(unit))) return false;
    if (!checkValueSize(size)) return false;
    std::vector<std::uint8_t> raw(bytes);
    if (!read(address, unit, cached, raw)) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t v = 0;
        // Runs from the highest byte down, so the last one shifted in is the lowest: bytes 34 12
        // with size 2 give 0x12, then 0x1234.
        for (std::uint32_t b = size; b-- > 0;) v = (v << 8) | raw[i * size + b];
        values[i] = v;
    }
    return true;
}

bool TargetMemory::fillCommand(std::uint32_t address, std::uint32_t count, char access, std::uint32_t value) {
    return t_.monitor().memory.fill(address, static_cast<std::int32_t>(count), access, value).ok();
}

// Sends one fill command of count 1 per unit and stops at the first one that fails or that
// `before` refuses. Ranges are the caller's business.
bool TargetMemory::writeUnits(std::uint32_t address, Unit unit, std::span<const std::uint8_t> data,
                              const BeforeUnit& before) {
    bool ok = true;
    std::size_t i = 0;
    // Without a callback nothing is asked between units; writeValues and copyByte use that to keep
    // a value or byte undivided.
    auto goOn = [&] { return !before || before(i); };
    if (unit == Unit::Word) {
        // Written as i + 1 < size so that empty data does not wrap. Five bytes go out as words at
        // offsets 0 and 2, and the loop below sends offset 4 as a byte. Unit::Long skips this loop
        // and is written bytewise.
        for (; ok && i + 1 < data.size(); i += 2) {
            ok = goOn() &&
                 fillCommand(address + std::uint32_t(i), 1, '1', data[i] | (std::uint32_t(data[i + 1]) << 8));
        }
    }
    // Bytes, and the odd last byte of a 16-bit write.
    for (; ok && i < data.size(); ++i) ok = goOn() && fillCommand(address + std::uint32_t(i), 1, '0', data[i]);
    // Part of the range may have been written even when a later unit failed.
    t_.cache().clear();
    return ok;
}

bool TargetMemory::write(std::uint32_t address, Unit unit, std::span<const std::uint8_t> data) {
    if (!checkWriteRange(address, data.size())) return false;
    LongWrite progress(data.size());
    // Nothing has been sent yet, so this way out needs neither a cache clear nor an event.
    if (!progress) return false;
    const bool ok = writeUnits(address, unit, data, [&](std::uint64_t done) { return progress.goOn(done); });
    // Raised after a failure or a STOP too, because earlier units may already be in target memory.
    t_.raise(event::kMemoryWritten);
    return ok;
}

// Each value is written whole or not at all: a STOP is taken between two
// values.
bool TargetMemory::writeValues(std::uint32_t address, Unit unit, std::uint32_t size,
                               std::span<const std::uint32_t> values) {
    const std::uint64_t bytes = std::uint64_t(values.size()) * size;
    if (!checkRange(address, bytes, std::uint32_t(unit))) return false;
    if (!checkValueSize(size)) return false;
    LongWrite progress(bytes);
    if (!progress) return false;
    std::array<std::uint8_t, 4> raw{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!progress.goOn(std::uint64_t(i) * size)) return false;
        // Low byte first, the reverse of readValues: 0x1234 with size 2 becomes 34 12. Bits above
        // the value size are dropped without an error.
        for (std::uint32_t b = 0; b < size; ++b) raw[b] = static_cast<std::uint8_t>(values[i] >> (8 * b));
        const bool ok = writeUnits(address + std::uint32_t(i) * size, unit, std::span(raw.data(), size));
        // One event per value, sent even if that value failed. A STOP taken above returns without
        // another event, since the values before it have had theirs.
        t_.raise(event::kMemoryWritten);
        if (!ok) return false;
    }
    return true;
}

bool TargetMemory::fillBytes(std::uint32_t start, std::uint32_t end, std::uint32_t value) {
    // Cleared before the command, so a fill that fails halfway cannot leave old bytes in the
    // cache.
    t_.cache().clear();
    return fillCommand(start, end - start + 1, '0', value & 0xFF);
}

bool TargetMemory::fillWords(std::uint32_t start, std::uint32_t end, std::uint32_t value) {
    t_.cache().clear();
    // Both ends are inclusive. An odd count ends in a single byte that takes the low half of the
    // value, which continues the pattern: 0x100 to 0x104 with 0x1234 gives two words and then 0x34
    // at 0x104.
    const std::uint32_t count = end - start + 1;
    if (count / 2 != 0 && !fillCommand(start, count / 2, '1', value & 0xFFFF)) return false;
    if (count % 2 != 0 && !fillCommand(end, 1, '0', value & 0xFF)) return false;
    return true;
}

bool TargetMemory::fillWordBlocks(std::uint32_t start, std::uint32_t end, std::uint32_t value, LongWrite& progress,
                                  std::uint32_t origin) {
    std::uint32_t s = start;
    // end - s is one less than the bytes left, so the loop leaves between 1 and 32768 bytes for
    // the final call, never none. 65536 bytes make one pass here and one full block after it.
    while (end - s >= kFillBlock) {
        if (!progress.goOn(s - origin) || !fillWords(s, s + kFillBlock - 1, value)) return false;
        s += kFillBlock;
    }
    return progress.goOn(s - origin) && fillWords(s, end, value);
}

// One piece of a 4-byte pattern from an address that is a multiple of 4:
// the low halves over all of it, then every high half.
bool TargetMemory::fillLongPiece(std::uint32_t start, std::uint32_t end, std::uint32_t low, std::uint32_t high) {
    // This also puts low halves where the high ones belong; the loop then overwrites those, one
    // command each because they lie 4 bytes apart. A full piece of 1024 bytes takes 1 + 256
    // commands.
    if (!fillWords(start, end, low)) return false;
    std::uint64_t a = std::uint64_t(start) + 2;
    for (; a < end; a += 4)
        if (!fillWords(std::uint32_t(a), std::uint32_t(a) + 1, high)) return false;
    // The range can end on the first byte of a high half. From 0 to 6 the loop writes 2..3, then a
    // is 6 and just the low byte of `high` goes there.
    if (a == end && !fillBytes(end, end, high & 0xFF)) return false;
    return true;
}

bool TargetMemory::fillLongPattern(std::uint32_t start, std::uint32_t end, std::uint32_t value, LongWrite& progress) {
    auto byteOf = [&](std::uint32_t v, int n) { return (v >> (8 * n)) & 0xFF; };
    const std::uint32_t count = end - start + 1;
    // Two bytes at an odd address are written singly, so that no 16-bit access starts there.
    auto leadingPair = [&](std::uint32_t at) {
        if (at % 2 != 0)
            return fillBytes(at, at, byteOf(value, 0)) && fillBytes(at + 1, at + 1, byteOf(value, 1));
        return fillWords(at, at + 1, value & 0xFFFF);
    };
    // Ranges below 4 bytes are finished here, because the alignment step further down writes up to
    // 3 bytes without looking at end.
    if (count == 1) return fillBytes(start, start, byteOf(value, 0));
    if (count == 2) return leadingPair(start);
    if (count == 3) return leadingPair(start) && fillBytes(start + 2, start + 2, byteOf(value, 2));
    std::uint32_t s = start;
    std::uint32_t pattern = value;
    // Turns the pattern so that its low byte is the next one due. Value 0x12345678 at 0x1003
    // writes 78 there and becomes 0x78123456, so 0x1004 onwards gets 56 34 12 78. The shifts stay
    // below 32 because bytes is 1 to 3.
    auto rotate = [&](int bytes) { pattern = (pattern >> (8 * bytes)) | (pattern << (8 * (4 - bytes))); };
    switch (start % 4) {
    case 3:
        if (!fillBytes(s, s, byteOf(pattern, 0))) return false;
        rotate(1);
        s += 1;
        break;
    case 2:
        if (!fillWords(s, s + 1, pattern & 0xFFFF)) return false;
        rotate(2);
        s += 2;
        break;
    case 1:
        for (int i = 0; i < 3; ++i)
            if (!fillBytes(s + std::uint32_t(i), s + std::uint32_t(i), byteOf(pattern, i))) return false;
        rotate(3);
        s += 3;
        break;
    default:
        break;
    }
    const std::uint32_t low = pattern & 0xFFFF;
    const std::uint32_t high = pattern >> 16;
    // s is now a multiple of 4 and not above end. The pieces keep that alignment, which
    // fillLongPiece needs to find the high halves at offset 2.
    for (std::uint64_t piece = s; piece <= end; piece += kLongFillPiece) {
        const auto first = std::uint32_t(piece);
        const auto last = std::uint32_t(std::min<std::uint64_t>(end, piece + kLongFillPiece - 1));
        if (!progress.goOn(first - start) || !fillLongPiece(first, last, low, high)) return false;
    }
    return true;
}

bool TargetMemory::fillRange(std::uint32_t start, std::uint32_t end, std::uint32_t value, std::uint32_t size,
                             LongWrite& progress) {
    if (size == 1) {
        if (value > 0xFF) return raiseFailure(err::kBadSize);
        // Consecutive blocks overlap by one byte: the one at s is written.
        auto whole = [&](std::uint32_t s) { return s == start ? 0 : std::uint64_t(s - start) + 1; };
        std::uint32_t s = start;
        // Each pass fills s to s + 32768 inclusive, 32769 bytes, and the condition keeps that last
        // address within end. For 0 to 40000 the fills are 0..32768 and 32768..40000, with 32769
        // bytes reported as done between them.
        while (end - s >= kFillBlock) {
            if (!progress.goOn(whole(s)) || !fillBytes(s, s + kFillBlock, value)) return false;
            s += kFillBlock;
        }
        return progress.goOn(whole(s)) && fillBytes(s, end, value);
    }
    if (size == 2) {
        if (value > 0xFFFF) return raiseFailure(err::kBadSize);
        // Needed for an odd single address: the step below would move s past end, and end - s
        // would wrap to a huge count.
        if (start == end) return fillBytes(start, start, value & 0xFF);
        std::uint32_t s = start;
        std::uint32_t v = value;
        if (s % 2 != 0) {
            if (!fillBytes(s, s, v & 0xFF)) return false;
            ++s;
            // Swaps the halves because the low byte is already written. 0x1234 at 0x1001 puts 34
            // there, and the words from 0x1002 on use 0x3412, stored as 12 34.
            v = ((v & 0xFF) << 8) | (v >> 8);
        }
        return fillWordBlocks(s, end, v, progress, start);
    }
    return fillLongPattern(start, end, value, progress);
}

bool TargetMemory::fill(std::uint32_t start, std::uint32_t end, std::uint32_t value, std::uint32_t size) {
    if (!checkAddress(start) || !checkAddress(end)) return false;
    if (start > end) return raiseFailure(err::kStartAboveEnd);
    if (size != 1 && size != 2 && size != 4) return raiseFailure(err::kBadSize);
    // Made once the addresses, their order and the size have passed, so those refusals start no
    // long write.
    LongWrite progress(std::uint64_t(end) - start + 1);
    if (!progress) return false;
    const bool ok = fillRange(start, end, value, size, progress);
    t_.cache().clear();
    t_.raise(event::kMemoryWritten);
    return ok;
}

bool TargetMemory::moveCommand(std::uint32_t source, std::uint32_t destination, std::uint32_t count) {
    return t_.monitor().memory.move(source, destination, static_cast<std::int32_t>(count)).ok();
}

bool TargetMemory::checkCopy(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
    const std::int32_t state = t_.run().poll();
    // A poll result of 0 returns without raising an error here, unlike the refusals below.
    if (state == 0) return false;
    if (state == kRunning) return raiseFailure(err::kTargetRunning);
    if (!checkAddress(start) || !checkAddress(end) || !checkAddress(destination)) return false;
    if (start > end) return raiseFailure(err::kStartAboveEnd);
    // Only the last destination byte can still be out of range. The sum is taken in 64 bits;
    // 0xFFFFF0 accepts 16 bytes and refuses 17.
    if (std::uint64_t(destination) + (end - start) > kTopAddress) return raiseFailure(err::kAddressRange);
    return true;
}

// Between two move commands: the bytes done are whole from the start of
// the destination, or from its end when the copy runs downwards.
bool TargetMemory::move(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
    if (!checkCopy(start, end, destination)) return false;
    // Copying a range onto itself succeeds without a command or an event.
    if (start == destination) return true;
    const std::uint32_t length = end - start + 1;
    LongWrite progress(length);
    if (!progress) return false;
    t_.cache().clear();
    bool ok = true;
    // The destination starts inside the source, so an upward copy would overwrite source blocks
    // before they were read. The blocks go from the top down, the odd-sized rest first: 20000
    // bytes move 3616 at offset 16384, then 8192 at offset 8192, then 8192 at 0.
    if (destination > start && destination <= end) {
        const std::uint32_t rest = length % kMoveBlock;
        std::uint32_t blocks = length / kMoveBlock;
        if (rest != 0) ok = progress.goOn(0) && moveCommand(start + length - rest, destination + length - rest, rest);
        while (ok && blocks-- > 0) {
            ok = progress.goOn(length - (blocks + 1) * kMoveBlock) &&
                 moveCommand(start + blocks * kMoveBlock, destination + blocks * kMoveBlock, kMoveBlock);
        }
    } else {
        std::uint32_t done = 0;
        // The strict comparison leaves 1 to 8192 bytes for the command after the loop, so that one
        // is never empty.
        while (ok && length - done > kMoveBlock) {
            ok = progress.goOn(done) && moveCommand(start + done, destination + done, kMoveBlock);
            done += kMoveBlock;
        }
        if (ok) ok = progress.goOn(done) && moveCommand(start + done, destination + done, length - done);
    }
    t_.cache().clear();
    // A copy a STOP ended has written its part, which the windows show.
    if (!ok && !progress.stopped()) return false;
    t_.raise(event::kMemoryWritten);
    return ok;
}

bool TargetMemory::copyByte(std::uint32_t source, std::uint32_t destination) {
    std::array<std::uint8_t, 1> byte{};
    return dump(source, '0', byte) && writeUnits(destination, Unit::Byte, byte);
}

bool TargetMemory::copyWords(std::uint32_t source, std::uint32_t destination, std::uint32_t count,
                             const BeforeUnit& before) {
    // count is in bytes and must be even, as dump halves it for the monitor. The whole piece is
    // read before its first write, so source and destination may overlap within it.
    std::vector<std::uint8_t> buffer(count);
    return dump(source, '1', buffer) && writeUnits(destination, Unit::Word, buffer, before);
}

// Downwards, from the top, each piece read whole before its units are
// written upwards: a STOP is taken between two pieces only, where the bytes
// done are whole from the end of the destination; inside a piece the copy
// only serves.
bool TargetMemory::move16Down(std::uint32_t src, std::uint32_t dst, std::uint32_t length, LongWrite& progress) {
    const std::uint32_t total = length;
    bool ok = true;
    // Splits off the last byte when it would sit alone at an even address, so the words below
    // start at even destination addresses. Six bytes to 0x2001 go as a byte at 0x2006, words at
    // 0x2002 and 0x2004, and last the byte at 0x2001.
    if (length % 2 != dst % 2) {
        ok = progress.goOn(0) && copyByte(src + length - 1, dst + length - 1);
        --length;
    }
    const std::uint32_t first = dst % 2;
    std::uint32_t top = length;
    // Returns true so that a started piece is finished. Ending inside it would leave a gap between
    // its written units and the bytes done above.
    const auto serve = [&](std::uint64_t) {
        progress.serve();
        return true;
    };
    while (ok && top - first >= 2) {
        const std::uint32_t n = std::min<std::uint32_t>((top - first) & ~1u, kMoveBlock);
        ok = progress.goOn(total - top) && copyWords(src + top - n, dst + top - n, n, serve);
        top -= n;
    }
    if (ok && first != 0) ok = progress.goOn(total - 1) && copyByte(src, dst);
    return ok;
}

// Upwards: a STOP is taken between any two units, the bytes done whole from
// the start of the destination.
bool TargetMemory::move16Up(std::uint32_t src, std::uint32_t dst, std::uint32_t length, LongWrite& progress) {
    std::uint32_t done = 0;
    bool ok = true;
    // Only the destination decides the alignment; the source may then be read with 16-bit access
    // from an odd address.
    if (dst % 2 != 0) {
        ok = progress.goOn(0) && copyByte(src, dst);
        done = 1;
    }
    while (ok && length - done > 0) {
        const std::uint32_t piece = std::min(length - done, kMoveBlock);
        const std::uint32_t even = piece & ~1u;
        // Despite its name, `units` arrives as a byte offset within the piece, so it adds directly
        // to done.
        const auto goOn = [&](std::uint64_t units) { return progress.goOn(done + units); };
        if (even != 0) ok = copyWords(src + done, dst + done, even, goOn);
        if (ok && even != piece) ok = progress.goOn(done + even) && copyByte(src + done + even, dst + done + even);
        done += piece;
    }
    return ok;
}

bool TargetMemory::move16(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
    // The same running and address checks as the byte mover: without them a
    // range past the top would wrap and a running target would be copied from.
    if (!checkCopy(start, end, destination)) return false;
    if (start == destination) return true;
    const std::uint32_t length = end - start + 1;
    LongWrite progress(length);
    if (!progress) return false;
    t_.cache().clear();
    bool ok = true;
    {
        // The scope ends before kMemoryWritten is raised, so that event is not sent while delivery
        // is held back.
        EventsHeldBack held;
        if (destination > start && destination <= end) ok = move16Down(start, destination, length, progress);
        else ok = move16Up(start, destination, length, progress);
    }
    t_.cache().clear();
    // Unlike move, this raises the event after a plain failure as well, since some units of a
    // piece may have been written by then.
    t_.raise(event::kMemoryWritten);
    return ok;
}

}  // namespace qel::core::control
