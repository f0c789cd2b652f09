// The one path by which the memory and dump windows and their Set, Fill and
// Move dialogs read, show and change target memory in units of 1, 2 or 4
// bytes. Column layouts are computed from the texts made here, so their
// widths are fixed. Results are 1 for success and 0 for failure; a failure
// leaves the reason in the core's current error, and showing it is the
// caller's business.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/app/mcu_queries.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qel::host {

// Character modes of a character radix.
inline constexpr int kCharAscii = 1;
inline constexpr int kCharShiftJis = 2;
inline constexpr int kCharJis = 3;

inline constexpr std::uint32_t kErrDataOutOfRange = 2201;
inline constexpr std::uint32_t kErrNoMemoryThere = 6607;

class CMemAccess {
public:
    // kanjiHighFirst: a two-byte character code lies in memory high byte
    // first (the "KANJI" section's BIGENDIAN setting).
    explicit CMemAccess(const CoreFunctions& core, bool kanjiHighFirst = true)
        : core_(core), kanjiHighFirst_(kanjiHighFirst) {}

    // 1: reads go through the core's read cache; anything else reads directly.
    void SetCache(int flag) { cache_ = flag; }
    int GetCache() const { return cache_; }
    void SetKanjiHighFirst(bool highFirst) { kanjiHighFirst_ = highFirst; }

    // One unit in the target's byte order.
    int ReadValue(std::uint32_t address, int unit, std::uint32_t* value) const;
    // The unit's bytes as they lie in memory.
    int ReadBytes(std::uint32_t address, int unit, char* bytes) const;

    // Hexadecimal (any radix but 10 and 2), decimal or binary, zero-filled
    // to the unit's width; empty for a unit other than 1, 2 or 4.
    static std::string FormatValue(std::uint32_t value, int unit, int radix);
    // A unit's bytes as characters; empty when any of them is not printable.
    std::string FormatText(const char* bytes, int count, int mode) const;
    // A unit's character cell: unprintable bytes become '.'.
    std::string FormatCell(const char* bytes, int count, int mode) const;

    // value is taken signed: it must fit the unit as a signed or an
    // unsigned number.
    int WriteValue(std::uint32_t address, int unit, std::int64_t value) const;
    int WriteString(std::uint32_t address, int unit, int mode, std::string_view text) const;
    int FillValue(std::uint32_t start, std::uint32_t end, int unit, std::uint32_t value) const;
    int FillString(std::uint32_t start, std::uint32_t end, int unit, int mode, std::string_view text) const;

    // The dialogs' checks before they accept their input.
    int CheckValue(std::uint32_t address, int unit, std::int64_t value) const;
    int CheckString(std::uint32_t address, std::string_view text) const;
    int CheckRangeValue(std::uint32_t start, std::uint32_t end, int unit, std::int64_t value) const;
    int CheckRangeString(std::uint32_t start, std::uint32_t end, int unit, std::string_view text) const;

private:
    bool byteService(std::uint32_t address, int unit, bool write) const;
    bool bigEndianTarget() const;
    int checkMapped(std::uint32_t start, std::uint32_t end) const;
    int checkFits(int unit, std::int64_t value) const;
    void setError(std::uint32_t error) const;
    std::uint16_t kanjiCode(const char* bytes) const;
    // Shift-JIS pairs of the text replaced by their JIS codes.
    static std::string toJis(std::string_view text);

    const CoreFunctions& core_;
    bool kanjiHighFirst_ = true;
    int cache_ = 0;
};

}  // namespace qel::host
