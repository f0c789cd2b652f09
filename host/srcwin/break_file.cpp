/*
 * Turns breakpoint entries into text lines and back. A line begins with a digit telling which
 * optional fields follow, then a state letter, a hexadecimal address, and the symbol or the line
 * and file the digit announces. formatBreakLine and parseLine must agree on that order and on the
 * flag bits. Text in memory and a file on disk both go through takeLine, which turns a line into
 * an entry, a skipped number or nothing, so one bad line does not stop the rest.
 */
#include "host/srcwin/break_file.h"

#include "platform/system/bounded_file_reader.h"

#include <cstdio>

namespace qel::host {
namespace {

// Bits added to a base value of 1: 1 is an address alone, 3 adds a symbol, 5 a line and file, 7
// both.
constexpr int kHasSymbol = 2;
constexpr int kHasLine = 4;
// Nine digits stay below the limit of a 32-bit int, so parseDecimal cannot overflow.
constexpr std::size_t kMaxLineDigits = 9;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated field, taken off the front of `rest`.
std::string_view nextField(std::string_view& rest) {
    std::size_t start = 0;
    while (start < rest.size() && isBlank(rest[start])) ++start;
    std::size_t end = start;
    while (end < rest.size() && !isBlank(rest[end])) ++end;
    // Empty once only blanks are left, which the callers take as a missing field.
    const std::string_view field = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return field;
}

bool parseHex(std::string_view field, std::uint32_t& value) {
    // Eight digits fill 32 bits exactly; a ninth would push the first one out.
    if (field.empty() || field.size() > 8) return false;
    value = 0;
    for (const char c : field) {
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

bool parseDecimal(std::string_view field, int& value) {
    if (field.empty() || field.size() > kMaxLineDigits) return false;
    value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::optional<BreakFileEntry> parseLine(std::string_view line) {
    const std::string_view flagField = nextField(line);
    if (flagField.size() != 1) return std::nullopt;
    const char flag = flagField[0];
    // The base bit must be set, so even digits are refused too.
    if (flag != '1' && flag != '3' && flag != '5' && flag != '7') return std::nullopt;
    const int flags = flag - '0';
    BreakFileEntry entry;
    const std::string_view state = nextField(line);
    if (state.size() != 1) return std::nullopt;
    entry.enabled = state == "E";
    if (!parseHex(nextField(line), entry.address)) return std::nullopt;
    if (flags & kHasSymbol) {
        entry.symbol = nextField(line);
        if (entry.symbol.empty()) return std::nullopt;
    }
    if (flags & kHasLine) {
        if (!parseDecimal(nextField(line), entry.line)) return std::nullopt;
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
        // What is left is the file, inner blanks included; the trim also took off the blank that
        // formatBreakLine puts before the newline.
        if (line.empty()) return std::nullopt;
        entry.file = line;
    }
    return entry;
}

}  // namespace

std::string formatBreakLine(const BreakFileEntry& entry) {
    int flags = 1;
    char address[16];
    std::snprintf(address, sizeof address, " %08X ", static_cast<unsigned>(entry.address));
    std::string rest = std::string(entry.enabled ? "E " : "D ") + address;
    if (!entry.symbol.empty()) {
        rest += entry.symbol + " ";
        flags |= kHasSymbol;
    }
    // A line without a file, or a file without a line, is left out, since the parser needs both.
    if (entry.line != 0 && !entry.file.empty()) {
        rest += std::to_string(entry.line) + " " + entry.file + " ";
        flags |= kHasLine;
    }
    return std::to_string(flags) + " " + rest + "\n";
}

system::FileWriteResult writeBreakFile(const std::filesystem::path& path,
                                       const std::vector<BreakFileEntry>& entries) {
    std::string text;
    for (const BreakFileEntry& entry : entries) text += formatBreakLine(entry);
    return system::writeFileContents(path, text, system::OtherFiles::Refused);
}

namespace {

// Takes one line of the file, its line break ('\n' or "\r\n") gone; blank
// lines count but say nothing.
void takeLine(BreakFileContents& contents, int number, std::string_view line) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) return;
    if (auto entry = parseLine(line)) {
        contents.entries.push_back(std::move(*entry));
    } else {
        contents.skippedLines.push_back(number);
    }
}

}  // namespace

BreakFileContents parseBreakFile(std::string_view text) {
    BreakFileContents contents;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        takeLine(contents, number, line);
        // The last line may lack its newline; then the whole remainder is consumed, which ends the
        // loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    }
    return contents;
}

std::optional<BreakFileContents> readBreakFile(const std::filesystem::path& path, std::string& failure) {
    system::BoundedFileReader reader(path, kMaxBreakFileBytes);
    BreakFileContents contents;
    std::string line;
    for (int number = 1; reader.readLine(line, kMaxBreakLine); ++number) {
        // A longer line is no breakpoint this program wrote.
        if (reader.lineWasCut())
            contents.skippedLines.push_back(number);
        else
            takeLine(contents, number, line);
    }
    failure = reader.failure();
    // A read that fails midway gives nothing at all, even when entries were already taken.
    if (!reader) return std::nullopt;
    return contents;
}

}  // namespace qel::host
