/*
 * Looks up the firmware file for a monitor in a comma-separated text file and builds the file
 * names around it. findFirmwareName passes each line to parseFirmwareInfoLine, which reads three
 * hexadecimal fields through parseHexField and takes the rest as the name. The first entry whose
 * three numbers match decides the result, after isBareFileName has checked its name. The two name
 * builders at the end are pure string functions, and the only state carried between calls is the
 * read position of the caller's stream.
 */
#include "core/target/monitor/commands/firmware_info_file.h"

#include <array>

namespace qel::core::monitor {
namespace {

// A longer line is cut here, not rejected, so its name may come out shortened.
constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kMaxField = 31;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// A ";" ends the entry, so the rest of the line is a remark. std::getline strips only "\n", so
// "\r" covers files with CR LF line ends.
bool endsLine(char c) { return c == ';' || c == '\n' || c == '\r' || c == '\xFF'; }

// Blanks are dropped even between digits: "1 2" gives 0x12. A field of blanks alone gives nullopt,
// not 0.
std::optional<std::uint32_t> parseHexField(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (isBlank(c)) continue;
        if (digits.size() == kMaxField) return std::nullopt;
        digits.push_back(c);
    }
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else return std::nullopt;
        // Unsigned arithmetic wraps, so only the low 32 bits survive: "123456789" gives
        // 0x23456789.
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

std::optional<FirmwareInfoEntry> parseFirmwareInfoLine(std::string_view line) {
    if (line.size() > kMaxLine) line = line.substr(0, kMaxLine);
    std::array<std::string_view, 3> fields;
    std::size_t start = 0;
    for (auto& field : fields) {
        std::size_t end = start;
        while (end < line.size() && line[end] != ',') {
            // A line end or remark before the third comma means the line is no entry.
            if (endsLine(line[end])) return std::nullopt;
            ++end;
        }
        if (end == line.size()) return std::nullopt;
        field = line.substr(start, end - start);
        start = end + 1;
    }
    FirmwareInfoEntry entry;
    const auto kind = parseHexField(fields[0]);
    const auto digit = parseHexField(fields[1]);
    const auto key = parseHexField(fields[2]);
    if (!kind || !digit || !key) return std::nullopt;
    entry.kindIdentifier = *kind;
    entry.identifierDigit = *digit;
    entry.key = *key;
    // The name is all that follows the third comma, further commas included, without its blanks: "
    // my file.s ; x" gives "myfile.s". It may be empty.
    for (std::size_t i = start; i < line.size() && !endsLine(line[i]); ++i)
        if (!isBlank(line[i])) entry.name.push_back(line[i]);
    return entry;
}

bool isBareFileName(std::string_view name) {
    if (name.empty() || name == "." ) return false;
    // Refuses ".." anywhere, so "a..b" is refused as well.
    if (name.find("..") != std::string_view::npos) return false;
    return name.find_first_of("/\\:") == std::string_view::npos;
}

std::optional<std::string> findFirmwareName(std::istream& in, std::uint32_t kindIdentifier,
                                            std::uint32_t identifierDigit, std::uint32_t key) {
    std::string line;
    while (std::getline(in, line)) {
        const auto entry = parseFirmwareInfoLine(line);
        if (!entry || entry->kindIdentifier != kindIdentifier ||
            entry->identifierDigit != identifierDigit || entry->key != key)
            continue;
        // The search ends here even on a refused name; later entries with the same numbers are not
        // tried.
        if (!isBareFileName(entry->name)) return std::nullopt;
        return entry->name;
    }
    return std::nullopt;
}

std::string firmwareInfoPath(std::string_view programPath) {
    const std::size_t slash = programPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view folder = programPath.substr(0, nameStart);
    std::string_view base = programPath.substr(nameStart);
    // Without a "." find gives npos and substr keeps the whole name. Dots in the folder do not
    // count: "/opt/v1.2/app.x.bin" gives "/opt/v1.2/app.fwi".
    base = base.substr(0, base.find('.'));
    return std::string(folder) + std::string(base) + ".fwi";
}

std::string firmwareFileName(char kind, std::string_view baseName, std::string_view infoName) {
    const std::string base(baseName);
    switch (kind) {
    case '1': return base + "L.S";
    case '2': return base + "H.S";
    case '3':
    case '4': return base + "U.S";
    case 'F': return base + ".S";
    case 'A': return std::string(infoName);
    default: return base;
    }
}

}  // namespace qel::core::monitor
