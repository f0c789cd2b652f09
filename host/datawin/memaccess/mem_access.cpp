/*
 * Reads, formats, checks and writes target memory in small units through the core's function
 * table. Reads and writes first ask byteService which family of core services suits the address,
 * unit and bus width; reads also choose between cached and direct versions. Writes of values and
 * strings check the memory map before they touch the target, whereas fills leave that to the
 * CheckRange methods, which callers run beforehand. The text methods share the kanji byte order
 * setting and the Shift-JIS and JIS conversions.
 */
#include "host/datawin/memaccess/mem_access.h"

#include "host/datawin/memaccess/shift_jis.h"
#include "host/frame/app/mcu_queries.h"

#include <array>
#include <cstdio>

namespace qel::host {

namespace {


bool printable(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x20 && value <= 0x7E;
}

bool validUnit(int unit) { return unit == 1 || unit == 2 || unit == 4; }

}  // namespace

// True selects the services without a 2 in their name. Writes are stricter than reads: on a 16-bit
// bus a 4-byte read at 0x1002 may use the other family, but a write there may not. An unknown bus
// width counts as 0 and so also gives true.
bool CMemAccess::byteService(std::uint32_t address, int unit, bool write) const {
    const std::int32_t bus = core_.IN1_Get_mcu_info ? core_.IN1_Get_mcu_info(kMcuDataBusBits) : 0;
    return unit == 1 || (address & 1u) != 0 || (write && unit == 4 && address % 4 != 0) || bus <= 8;
}

// Without the query the target is taken as little endian.
bool CMemAccess::bigEndianTarget() const {
    return core_.IN1_Get_mcu_info && core_.IN1_Get_mcu_info(kMcuByteOrder) == kByteOrderBig;
}

void CMemAccess::setError(std::uint32_t error) const {
    if (core_.ERR_SetErrID) core_.ERR_SetErrID(error);
}

// end is the last address included, not one past it. When the check itself fails, the error is
// left as the core set it; kErrNoMemoryThere is set only for a missing service or an unmapped
// range.
int CMemAccess::checkMapped(std::uint32_t start, std::uint32_t end) const {
    if (!core_.IN1_Check_Map) return setError(kErrNoMemoryThere), 0;
    std::uint32_t mapped = 0;
    std::uint32_t attribute = 0;
    if (!core_.IN1_Check_Map(start, end, &mapped, &attribute)) return 0;
    if (!mapped) return setError(kErrNoMemoryThere), 0;
    return 1;
}

int CMemAccess::checkFits(int unit, std::int64_t value) const {
    // One byte takes -128 to 255, so -1 and 255 both pass and both store 0xFF, while 256 is
    // refused. A unit other than 1, 2 or 4 matches no case and fails too.
    const bool fits = (unit == 1 && value >= -128 && value <= 255) ||
                      (unit == 2 && value >= -32768 && value <= 65535) || unit == 4;
    if (!fits) setError(kErrDataOutOfRange);
    return fits ? 1 : 0;
}

int CMemAccess::ReadValue(std::uint32_t address, int unit, std::uint32_t* value) const {
    const auto u = static_cast<std::uint32_t>(unit);
    const bool cached = cache_ == 1;
    auto read = byteService(address, unit, false) ? (cached ? core_.IN1_Get_Mem_Endian : core_.IN1_Get_Mem_EndianNC)
                                                  : (cached ? core_.IN1_Get_Mem_Endian2 : core_.IN1_Get_Mem_Endian2NC);
    return read && read(address, 1, u, value) ? 1 : 0;
}

// The count passed is in bytes, whereas ReadValue asks for one item of the unit's size and gets it
// as a number.
int CMemAccess::ReadBytes(std::uint32_t address, int unit, char* bytes) const {
    const bool cached = cache_ == 1;
    auto read = byteService(address, unit, false) ? (cached ? core_.IN1_Get_Mem : core_.IN1_Get_MemNC)
                                                  : (cached ? core_.IN1_Get_Mem2 : core_.IN1_Get_Mem2NC);
    return read && read(address, static_cast<std::uint32_t>(unit), reinterpret_cast<std::uint8_t*>(bytes)) ? 1 : 0;
}

std::string CMemAccess::FormatValue(std::uint32_t value, int unit, int radix) {
    if (!validUnit(unit)) return {};
    if (radix == 2) {
        std::string digits;
        // Goes from the highest bit down; up to 32 digits would not fit the array used for the
        // other radixes.
        for (int bit = unit * 8 - 1; bit >= 0; --bit) digits += (value >> bit) & 1u ? '1' : '0';
        return digits;
    }
    std::array<char, 16> text{};
    const auto number = static_cast<unsigned long>(value);
    if (radix == 10) {
        // Widths of the largest values: 255, 65535 and 4294967295. They are minimum widths, so a
        // value too big for its unit would make the text longer; 5 in one byte gives 005, or 05 in
        // hexadecimal.
        const int width = unit == 1 ? 3 : unit == 2 ? 5 : 10;
        std::snprintf(text.data(), text.size(), "%0*lu", width, number);
    } else {
        std::snprintf(text.data(), text.size(), "%0*lX", unit * 2, number);
    }
    return text.data();
}

// Reads two bytes, so callers make sure a second one exists. Bytes 82 A0 give 0x82A0 with the high
// byte first and 0xA082 otherwise.
std::uint16_t CMemAccess::kanjiCode(const char* bytes) const {
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    return static_cast<std::uint16_t>(kanjiHighFirst_ ? first << 8 | second : second << 8 | first);
}

std::string CMemAccess::FormatText(const char* bytes, int count, int mode) const {
    std::string text;
    if (count < 0 || count > 4) return text;
    int at = 0;
    // Stops before the last byte so that a pair can be read at each position.
    for (; at < count - 1; ++at) {
        if (mode == kCharShiftJis || mode == kCharJis) {
            std::optional<std::uint16_t> code = kanjiCode(bytes + at);
            // A code with no Shift-JIS counterpart becomes empty, and the byte is then tried as a
            // single character.
            if (mode == kCharJis) code = jisToShiftJis(*code);
            if (code && isShiftJisPair(*code)) {
                // The pair is put out high byte first, whatever its order in memory.
                text += static_cast<char>(*code >> 8);
                text += static_cast<char>(*code & 0xFF);
                // Together with the loop's own step this skips both bytes of the pair.
                ++at;
                continue;
            }
        }
        if (!printable(bytes[at])) return {};
        text += bytes[at];
    }
    // Reached only when the last byte was not the second half of a pair; a pair at the end leaves
    // `at` equal to count.
    if (at == count - 1) {
        if (!printable(bytes[at])) return {};
        text += bytes[at];
    }
    return text;
}

std::string CMemAccess::FormatCell(const char* bytes, int count, int mode) const {
    if (count < 0 || count > 4) return {};
    if ((mode == kCharShiftJis || mode == kCharJis) && count >= 2) {
        std::optional<std::uint16_t> code = kanjiCode(bytes);
        if (mode == kCharJis) code = jisToShiftJis(*code);
        if (code && isShiftJisPair(*code))
            return {static_cast<char>(*code >> 8), static_cast<char>(*code & 0xFF)};
    }
    std::string cell;
    // Single bytes follow the order of the number's digits, not of memory: 41 42 shows as AB on a
    // big-endian target and as BA on a little-endian one. FormatText keeps memory order instead.
    const bool inOrder = bigEndianTarget();
    for (int i = 0; i < count; ++i) {
        const char byte = bytes[inOrder ? i : count - 1 - i];
        cell += printable(byte) ? byte : '.';
    }
    return cell;
}

// The unit is checked first because the end address is computed from it. The map comes before the
// range, so an unmapped address is the error reported when both are wrong.
int CMemAccess::WriteValue(std::uint32_t address, int unit, std::int64_t value) const {
    if (!validUnit(unit)) return setError(kErrDataOutOfRange), 0;
    if (!checkMapped(address, address + static_cast<std::uint32_t>(unit) - 1)) return 0;
    if (!checkFits(unit, value)) return 0;
    const auto word = static_cast<std::uint32_t>(value);
    auto write = byteService(address, unit, true) ? core_.IN1_Put_Mem_Endian : core_.IN1_Put_Mem_Endian2;
    return write && write(address, 1, static_cast<std::uint32_t>(unit), &word) ? 1 : 0;
}

// The length never changes, since each pair is replaced by two bytes; WriteString relies on this
// when it uses the length of the original text. A byte that starts no convertible pair is kept,
// and the search goes on at the next one.
std::string CMemAccess::toJis(std::string_view text) {
    std::string converted(text);
    for (std::size_t i = 0; i + 1 < converted.size(); ++i) {
        const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(converted[i]) << 8 |
                                                     static_cast<unsigned char>(converted[i + 1]));
        if (const auto jis = shiftJisToJis(code)) {
            converted[i] = static_cast<char>(*jis >> 8);
            converted[i + 1] = static_cast<char>(*jis & 0xFF);
            ++i;
        }
    }
    return converted;
}

int CMemAccess::WriteString(std::uint32_t address, int unit, int mode, std::string_view text) const {
    // An empty text succeeds without a write; going on would make the end address one less than
    // the start.
    if (text.empty()) return 1;
    const auto length = static_cast<std::uint32_t>(text.size());
    if (!checkMapped(address, address + length - 1)) return 0;
    const std::string bytes = mode == kCharJis ? toJis(text) : std::string(text);
    // unit only helps to choose the service; the whole text is sent in one call, with no
    // terminator added.
    auto write = byteService(address, unit, true) ? core_.IN1_Put_Mem : core_.IN1_Put_Mem2;
    return write && write(address, length, reinterpret_cast<const std::uint8_t*>(bytes.data())) ? 1 : 0;
}

int CMemAccess::FillValue(std::uint32_t start, std::uint32_t end, int unit, std::uint32_t value) const {
    return core_.IN1_Fill && core_.IN1_Fill(start, end, value, static_cast<std::uint32_t>(unit)) ? 1 : 0;
}

int CMemAccess::FillString(std::uint32_t start, std::uint32_t end, int unit, int mode, std::string_view text) const {
    if (text.empty()) return 1;
    const std::string bytes = mode == kCharJis ? toJis(text) : std::string(text);
    // A text longer than the unit is refused, not cut. The unit check also keeps the shifts below
    // within 32 bits.
    if (!validUnit(unit) || bytes.size() > static_cast<std::size_t>(unit)) return setError(kErrDataOutOfRange), 0;
    // Laid out in memory in text order, zeros after a shorter text.
    std::uint32_t pattern = 0;
    const bool bigEndian = bigEndianTarget();
    for (int i = 0; i < unit; ++i) {
        const std::uint32_t byte = i < static_cast<int>(bytes.size()) ? static_cast<unsigned char>(bytes[i]) : 0u;
        // AB in a 4-byte unit becomes 0x00004241 on a little-endian target and 0x41420000 on a
        // big-endian one; both lie in memory as 41 42 00 00.
        pattern |= byte << (8 * (bigEndian ? unit - 1 - i : i));
    }
    return FillValue(start, end, unit, pattern);
}

// Makes the same checks in the same order as WriteValue, without writing.
int CMemAccess::CheckValue(std::uint32_t address, int unit, std::int64_t value) const {
    if (!validUnit(unit)) return setError(kErrDataOutOfRange), 0;
    return checkMapped(address, address + static_cast<std::uint32_t>(unit) - 1) && checkFits(unit, value);
}

// The text is measured before any JIS conversion, which is enough because toJis keeps the length.
int CMemAccess::CheckString(std::uint32_t address, std::string_view text) const {
    if (text.empty()) return 1;
    return checkMapped(address, address + static_cast<std::uint32_t>(text.size()) - 1);
}

// Needs no separate unit check, as checkFits refuses other units.
int CMemAccess::CheckRangeValue(std::uint32_t start, std::uint32_t end, int unit, std::int64_t value) const {
    return checkMapped(start, end) && checkFits(unit, value);
}

// Supplies the map check that FillString does not make; an empty text passes without one, as there
// is nothing to fill.
int CMemAccess::CheckRangeString(std::uint32_t start, std::uint32_t end, int unit, std::string_view text) const {
    if (text.empty()) return 1;
    if (!checkMapped(start, end)) return 0;
    if (text.size() > static_cast<std::size_t>(unit)) return setError(kErrDataOutOfRange), 0;
    return 1;
}

}  // namespace qel::host
