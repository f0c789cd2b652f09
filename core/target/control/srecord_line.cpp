/*
 * Turns the text of an S-record file into records, one line at a time. readRecordLine() takes the
 * next line from the file, and parseSRecordLine() classifies it, decoding address and data only
 * for types 1 to 3. A malformed data line comes back as Other, while a wrong checksum still gives
 * a Data record, with checksumOk false, so callers must look at both.
 */
#include "core/target/control/srecord_line.h"

#include <cctype>

namespace qel::core::control {
namespace {

// A count byte of 255 needs 4 + 2 * 255 = 514 characters, so the longest data record fits uncut.
constexpr std::size_t kMaxLine = 519;

std::optional<std::uint8_t> hexByte(std::string_view text, std::size_t at) {
    if (at + 2 > text.size()) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    const int hi = digit(text[at]);
    const int lo = digit(text[at + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<std::uint8_t>(hi * 16 + lo);
}

}  // namespace

SRecordLine parseSRecordLine(std::string_view line) {
    SRecordLine out;
    std::size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    line.remove_prefix(start);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    if (line.empty()) {
        out.kind = SRecordLine::Kind::Empty;
        return out;
    }
    if (line.size() < 2 || line[0] != 'S') return out;
    const char type = line[1];
    if (type == '0') {
        out.kind = SRecordLine::Kind::Header;
        return out;
    }
    if (type == '7' || type == '8' || type == '9') {
        out.kind = SRecordLine::Kind::End;
        return out;
    }
    if (type < '1' || type > '3') return out;
    // S1 has 2 address bytes, S2 has 3 and S3 has 4.
    const std::size_t addressBytes = std::size_t(type - '1') + 2;
    auto count = hexByte(line, 2);
    // The count covers address, data and checksum, so S1 needs at least 3. This also keeps the
    // dataBytes subtraction below from wrapping.
    if (!count || *count < addressBytes + 1) return out;
    if (line.size() < 4 + 2 * std::size_t(*count)) return out;
    out.kind = SRecordLine::Kind::Data;
    std::uint32_t sum = *count;
    for (std::size_t i = 0; i < addressBytes; ++i) {
        auto b = hexByte(line, 4 + 2 * i);
        // A fresh record drops the Data kind and the half-built address.
        if (!b) return SRecordLine{};
        out.address = (out.address << 8) | *b;
        sum += *b;
    }
    const std::size_t dataBytes = *count - addressBytes - 1;
    out.data.reserve(dataBytes);
    for (std::size_t i = 0; i < dataBytes; ++i) {
        auto b = hexByte(line, 4 + 2 * (addressBytes + i));
        if (!b) return SRecordLine{};
        out.data.push_back(*b);
        sum += *b;
    }
    auto checksum = hexByte(line, 4 + 2 * (addressBytes + dataBytes));
    if (!checksum) return SRecordLine{};
    // For S1030010EC the sum is 03 + 00 + 10 = 13 hex, whose complement has the low byte EC.
    out.checksumOk = static_cast<std::uint8_t>(~sum) == *checksum;
    return out;
}

std::optional<std::string> readRecordLine(std::FILE* file) {
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        // A line longer than a record can be is cut; the rest is the next line.
        line.push_back(static_cast<char>(c));
        if (line.size() >= kMaxLine) break;
    }
    // Tells an empty line, which is returned as empty text, from the end of the file.
    if (!any) return std::nullopt;
    return line;
}

}  // namespace qel::core::control
