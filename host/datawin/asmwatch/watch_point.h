// One row of the ASM watch window: what the user asked to watch and what the
// target last answered for it, kept side by side under the same index.
#pragma once

#include <cstdint>
#include <string>

namespace qel::host {

// The unit of an entry. The numbers are also the core's machine queries
// whose answer is the unit's width in bytes (0: the target has no such unit).
enum class WatchSizeCode : std::int32_t { Byte = 262, Hword = 266, Word = 267, Dword = 268, Lword = 269 };

enum class WatchRadix : std::int32_t { Hex = 0, Dec = 1, Bin = 2 };

inline constexpr std::int32_t kMemoryEntry = 3;
inline constexpr std::int32_t kBitEntry = 4;
// Bit entries: named by a bit symbol, or by an address and a bit number.
inline constexpr std::int32_t kBitBySymbol = 1;
inline constexpr std::int32_t kBitByAddress = 0;

inline constexpr const char* kNotActive = "--<not active>--";

struct AsmWatchPoint {
    // False makes the next refresh read the value again.
    bool valueCurrent = false;
    std::int32_t entryKind = kMemoryEntry;
    std::int32_t bitForm = kBitByAddress;
    // A memory entry's address expression; a bit entry's by address too.
    std::string expressionText;
    std::string bitNumberText;
    std::string bitSymbolText;
    std::int32_t bitNumber = 0;
    WatchSizeCode sizeCode = WatchSizeCode::Byte;
    WatchRadix radix = WatchRadix::Hex;
    // The Data column's text.
    std::string valueText;

    bool isBit() const { return entryKind == kBitEntry; }
    // The text the Expression column shows and a drag carries.
    const std::string& shownExpression() const {
        return isBit() && bitForm == kBitBySymbol ? bitSymbolText : expressionText;
    }
};

struct AsmWatchValue {
    // The address (and bit number) evaluated and lie in the address space.
    bool addressValid = false;
    std::uint32_t address = 0;
    // The last unit read; for a bit entry after formatting, the bit.
    std::uint32_t value = 0;
    // How the target last touched the unit's first byte: 2 read, 1 write, 0 none.
    std::int32_t access = 0;
    // The value came from the RAM monitor at the last refresh.
    bool fromMonitor = false;
    std::int32_t unitWidth = 1;
};

struct AsmWatchRow {
    AsmWatchPoint point;
    AsmWatchValue value;
};

}  // namespace qel::host
