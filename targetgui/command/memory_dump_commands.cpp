/*
 * Prints target memory in hex, either as bytes with an ASCII column or as larger units. dumpRange
 * turns the arguments into a range; dumpBytes or dumpUnits then reads it in blocks of at most 128
 * bytes and prints up to 16 bytes a line, with "--" for unmapped bytes. Both keep the next address
 * in the shared listing state, so a dump without a start goes on where the last one ended or was
 * stopped.
 */
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/memory_units.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace qel::targetgui {
namespace {

constexpr std::uint32_t kChunkBytes = 128;
constexpr std::uint32_t kLineBytes = 16;
constexpr std::uint32_t kDefaultSpan = 127;

struct DumpRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// The range of a dump: [start [, end]], continuing where the last dump
// ended when no start is given. Nothing, with the error set, on failure.
std::optional<DumpRange> dumpRange(const Arguments& args) {
    if (!runPermitted(args)) return std::nullopt;
    if (!args.allPresent()) return fail(cmd_error::kSyntax), std::nullopt;
    const int count = args.argc() - 1;
    if (count > 2) return fail(cmd_error::kSyntax), std::nullopt;
    const std::uint32_t top = topAddress();
    ListingState& listing = commandLanguage().targetState().listing;
    DumpRange range{listing.dumpAddress, 0};
    if (count >= 1) {
        if (!core().EXP_Eval(args[1], 16, 0, &range.start)) return std::nullopt;
        if (range.start > top) return fail(cmd_error::kAddressOutOfRange), std::nullopt;
    }
    if (count == 2) {
        if (!core().EXP_Eval(args[2], 16, 0, &range.end)) return std::nullopt;
        if (range.end > top) return fail(cmd_error::kAddressOutOfRange), std::nullopt;
        if (range.start > range.end) return fail(cmd_error::kStartAboveEnd), std::nullopt;
    } else {
        // The sum is made in 64 bits so that a start near 0xFFFFFFFF cannot wrap before it is
        // limited to the top address. A start of 0x1000 gives an end of 0x107F, which is 128
        // bytes.
        range.end = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{range.start} + kDefaultSpan, top));
    }
    listing.dumpEnd = range.end;
    return range;
}

void printAddress(std::uint32_t address) {
    SCRI_Printf(" %0*lX:  ", commandLanguage().addressWidth(), static_cast<unsigned long>(address));
}

int dumpBytes(const Arguments& args) {
    const auto range = dumpRange(args);
    if (!range) return 0;
    ListingState& listing = commandLanguage().targetState().listing;
    // dumpRange refuses a typed start above the top, so this is a continued one, as after a dump
    // that ended at the top address. Nothing is left to show, and returning here keeps the length
    // below from being computed with the end before the start.
    if (range->start > topAddress()) return 1;
    const char* const title =
        commandLanguage().addressWidth() == 8
            ? "ADDRESS:    +0 +1 +2 +3 +4 +5 +6 +7  +8 +9 +A +B +C +D +E +F   ASCII"
            : "ADDRESS:  +0 +1 +2 +3 +4 +5 +6 +7  +8 +9 +A +B +C +D +E +F   ASCII";
    std::uint32_t address = range->start;
    for (;;) {
        // The first block is shortened so that later ones begin on a 16-byte line: from 0x1005 at
        // most 123 bytes are read, up to 0x107F, and the next block starts at 0x1080.
        const std::uint32_t length =
            std::min(range->end - address + 1, kChunkBytes - address % kLineBytes);
        std::array<std::uint8_t, kChunkBytes> bytes{};
        if (!core().IN1_Get_MemNC(address, length, bytes.data())) return 0;
        const std::uint32_t chunkStart = address;
        const std::uint32_t chunkLast = address + length - 1;
        SCRI_Printf("%s\n", title);
        // Begins at the 16-byte boundary at or below the block, so that a byte at 0x1005 is
        // printed under +5.
        for (std::uint32_t line = chunkStart - chunkStart % kLineBytes; line <= chunkLast;
             line += kLineBytes) {
            if (SCRI_CheckStop() == 1) {
                // The first line can begin below the requested start; taking the larger address
                // keeps the next dump from going back before it.
                listing.dumpAddress = std::max(line, chunkStart);
                return 1;
            }
            printAddress(line);
            std::string ascii;
            for (std::uint32_t column = 0; column < kLineBytes; ++column) {
                const std::uint32_t at = line + column;
                // Columns outside the block are left blank. Those before it also need a blank in
                // the ASCII text to keep it aligned; after the last byte no filler is needed.
                if (at < chunkStart || at > chunkLast) {
                    SCRI_Printf("   ");
                    if (at < chunkStart) ascii += ' ';
                } else if (isMapped(at, at)) {
                    // The buffer is indexed from the block's first byte, not from the start of the
                    // line.
                    const std::uint8_t byte = bytes[at - chunkStart];
                    SCRI_Printf("%02X ", byte);
                    ascii += byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
                } else {
                    SCRI_Printf("-- ");
                    ascii += '.';
                }
                if (column == 7) SCRI_Printf(" ");
            }
            SCRI_Printf("  %s\n", ascii.c_str());
        }
        if (chunkLast >= range->end) break;
        SCRI_Printf("\n");
        address = chunkLast + 1;
    }
    // Reached only when the whole range was printed; a failed read returns earlier and leaves the
    // stored address as it was.
    listing.dumpAddress = range->end + 1;
    return 1;
}

// One unit: its value when every byte is mapped, else byte by byte with
// "--" for the unmapped ones.
int printUnit(std::uint32_t address, std::uint32_t size, std::uint32_t value) {
    if (isMapped(address, address + size - 1)) {
        SCRI_Printf(size == 2 ? "%04X " : "%08X ", value);
        return 1;
    }
    // Bytes come out in ascending address order: a 4-byte unit whose last two bytes are unmapped
    // prints two byte values and then "----".
    for (std::uint32_t i = 0; i < size; ++i) {
        if (isMapped(address + i, address + i)) {
            std::uint32_t byte = 0;
            if (!core().IN1_Get_Mem_Endian2NC(address + i, 1, 1, &byte)) return 0;
            SCRI_Printf("%02X", byte);
        } else {
            SCRI_Printf("--");
        }
    }
    SCRI_Printf(" ");
    return 1;
}

int dumpUnits(const Arguments& args, std::int32_t sizeQuery) {
    const auto size = unitSize(sizeQuery);
    if (!size) return 0;
    const std::uint32_t u = *size;
    const auto range = dumpRange(args);
    if (!range) return 0;
    ListingState& listing = commandLanguage().targetState().listing;
    if (range->start > topAddress()) return 1;
    // A copy, because a range shorter than one unit moves the end.
    std::uint32_t end = range->end;
    std::uint32_t address = range->start;
    for (bool first = true;; first = false) {
        if (address > end) break;
        // Only whole units are counted: 10 bytes with 4-byte units give 2. The next pass finds 2
        // bytes left, gets a count of 0 and stops, so the next dump begins with those bytes.
        std::uint32_t count = std::min((end - address + 1) / u, kChunkBytes / u);
        if (count == 0) {
            if (!first) break;
            // A range shorter than one unit still shows that unit.
            count = 1;
            end = address + u;
        }
        // 64 entries cover the largest count, which 2-byte units reach; a unit of one byte would
        // need 128.
        std::array<std::uint32_t, kChunkBytes / 2> values{};
        if (!core().IN1_Get_Mem_Endian2NC(address, count, u, values.data())) return 0;
        if (!first) SCRI_Printf("\n");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t offset = i * u;
            const std::uint32_t at = address + offset;
            // Lines are counted from the block's own address, not from a 16-byte boundary as in
            // dumpBytes: a dump from 0x1004 has lines at 0x1004 and 0x1014.
            if (offset % kLineBytes == 0) {
                if (offset == 0) {
                    SCRI_Printf("%s\n", u == 2 ? "ADDRESS:  +0   +2   +4   +6    +8   +A   +C   +E"
                                               : "ADDRESS:  +0       +4        +8       +C");
                } else {
                    SCRI_Printf("\n");
                }
                if (SCRI_CheckStop() == 1) {
                    // The stop is tested before the line is printed, so this is the first unit not
                    // yet shown.
                    listing.dumpAddress = at;
                    return 1;
                }
                printAddress(at);
            }
            if (offset % kLineBytes == 8) SCRI_Printf(" ");
            if (!printUnit(at, u, values[i])) return 0;
        }
        SCRI_Printf("\n");
        address += count * u;
        // Stored after each block, so if a later read fails, the next dump resumes after the last
        // block printed in full.
        listing.dumpAddress = address;
        // 64 units of 2 bytes from 0xFFFFFF80 bring the address to 0, which is below the 128 just
        // added.
        if (address < count * u) break;  // wrapped past the 32-bit space
    }
    return 1;
}

}  // namespace

int cmdDumpByte(Arguments& args) { return dumpBytes(args); }
int cmdDumpHword(Arguments& args) { return dumpUnits(args, mcu_query::kHwordSize); }
int cmdDumpWord(Arguments& args) { return dumpUnits(args, mcu_query::kWordSize); }
int cmdDumpDword(Arguments& args) { return dumpUnits(args, mcu_query::kDwordSize); }
int cmdDumpLword(Arguments& args) { return dumpUnits(args, mcu_query::kLwordSize); }

}  // namespace qel::targetgui
