/*
 * Turns watch entries into one-line text values and back, and moves lists of them to and from a
 * numbered section of a settings file. A value is a run of fixed-width tokens followed by free
 * text, and the parsers cut it by position, so format and the parse helpers have to change
 * together. Reading parses a snapshot line by line and keeps the raw text beside each entry.
 * Writing first checks how each value would read back, then merges the numbered lines into the
 * section during the rewrite.
 */
#include "host/datawin/asmwatch/asm_watch_point_file.h"

#include "platform/settings/ini_document.h"
#include "platform/settings/private_profile.h"

#include <array>
#include <cstdio>

namespace qel::host {

namespace {

struct SizeToken {
    std::string_view text;
    WatchSizeCode code;
};
// Six characters each with the blank; a bit line's size is matched on the
// first five, because a reader may have lost the line's trailing blank.
constexpr std::array kSizeTokens{
    SizeToken{"BYTE_ ", WatchSizeCode::Byte},  SizeToken{"HWORD ", WatchSizeCode::Hword},
    SizeToken{"WORD_ ", WatchSizeCode::Word},  SizeToken{"DWORD ", WatchSizeCode::Dword},
    SizeToken{"LWORD ", WatchSizeCode::Lword},
};

struct RadixToken {
    std::string_view text;
    WatchRadix radix;
};
// Each token is four characters with its blank, the length parseMemory cuts at position 10.
constexpr std::array kRadixTokens{
    RadixToken{"HEX ", WatchRadix::Hex},
    RadixToken{"DEC ", WatchRadix::Dec},
    RadixToken{"BIN ", WatchRadix::Bin},
};

constexpr std::string_view kMemory = "MEM ";
constexpr std::string_view kBit = "BIT ";
// Both form tokens are eight characters with their blank, because parseBit cuts the form before it
// knows which one it has.
constexpr std::string_view kBitSymbol = "BITSYM_ ";
constexpr std::string_view kBitAddress = "BITADDR ";
constexpr std::string_view kBitSeparator = " ++++ ";
constexpr std::string_view kSizeSeparator = " ---- ";

std::string_view sizeToken(WatchSizeCode code) {
    for (const auto& token : kSizeTokens)
        if (token.code == code) return token.text;
    // A code outside the table still gets a six-character token, so the radix after it stays at
    // its position.
    return "WORD_ ";
}

std::string_view radixToken(WatchRadix radix) {
    for (const auto& token : kRadixTokens)
        if (token.radix == radix) return token.text;
    return "HEX ";
}

// The prefix takes characters 0-3, the size 4-9, the radix 10-13 and the expression the rest: "MEM
// WORD_ HEX buf" gives Word, Hex and "buf". The minimum of 15 demands at least one character of
// expression.
std::optional<AsmWatchPoint> parseMemory(std::string_view value) {
    if (value.size() < 15) return std::nullopt;
    AsmWatchPoint point;
    point.entryKind = kMemoryEntry;
    const std::string_view size = value.substr(4, 6);
    const std::string_view radix = value.substr(10, 4);
    bool sizeFound = false;
    bool radixFound = false;
    for (const auto& token : kSizeTokens)
        if (token.text == size) point.sizeCode = token.code, sizeFound = true;
    for (const auto& token : kRadixTokens)
        if (token.text == radix) point.radix = token.radix, radixFound = true;
    if (!sizeFound || !radixFound) return std::nullopt;
    point.expressionText = value.substr(14);
    return point;
}

std::optional<AsmWatchPoint> parseBit(std::string_view value) {
    // Prefix 4, form 8 and at least one character after them.
    if (value.size() < 13) return std::nullopt;
    AsmWatchPoint point;
    point.entryKind = kBitEntry;
    // Remains the size of a symbol entry and of an address line that has no size separator.
    point.sizeCode = WatchSizeCode::Byte;
    const std::string_view form = value.substr(4, 8);
    const std::string_view rest = value.substr(12);
    if (form == kBitSymbol) {
        point.bitForm = kBitBySymbol;
        point.bitSymbolText = rest;
        return point;
    }
    if (form != kBitAddress) return std::nullopt;
    point.bitForm = kBitByAddress;
    // "BIT BITADDR 3 ++++ 1000 ---- BYTE_ " gives bit number "3", expression "1000" and Byte. The
    // first separator splits, so a bit number cannot contain one.
    const std::size_t split = rest.find(kBitSeparator);
    if (split == std::string_view::npos) return std::nullopt;
    point.bitNumberText = rest.substr(0, split);
    const std::string_view after = rest.substr(split + kBitSeparator.size());
    const std::size_t sizeAt = after.find(kSizeSeparator);
    if (sizeAt == std::string_view::npos) {
        // A size separator that lost its blank and its size: taken as part
        // of the expression it would be written back as a second separator,
        // and the line would no longer read as the same entry.
        if (after.ends_with(kSizeSeparator.substr(0, kSizeSeparator.size() - 1))) return std::nullopt;
        point.expressionText = after;
        return point;
    }
    point.expressionText = after.substr(0, sizeAt);
    // Text after these five characters is ignored, while an unknown or cut-off size rejects the
    // whole line instead of falling back to Byte.
    const std::string_view size = after.substr(sizeAt + kSizeSeparator.size()).substr(0, 5);
    for (const auto& token : kSizeTokens) {
        if (token.text.substr(0, 5) == size) {
            point.sizeCode = token.code;
            return point;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string AsmWatchPointFile::keyName(std::size_t n) {
    char key[32];
    // Three digits are a minimum, not a limit: 7 gives "wp007" and 1000 gives "wp1000".
    std::snprintf(key, sizeof key, "wp%03zu", n);
    return key;
}

std::string AsmWatchPointFile::format(const AsmWatchPoint& point) {
    std::string value;
    if (!point.isBit()) {
        value.append(kMemory).append(sizeToken(point.sizeCode)).append(radixToken(point.radix));
        value += point.expressionText;
    } else if (point.bitForm == kBitBySymbol) {
        value.append(kBit).append(kBitSymbol).append(point.bitSymbolText);
    } else {
        value.append(kBit).append(kBitAddress).append(point.bitNumberText).append(kBitSeparator);
        value.append(point.expressionText).append(kSizeSeparator).append(sizeToken(point.sizeCode));
    }
    return value;
}

std::optional<AsmWatchPoint> AsmWatchPointFile::parse(std::string_view value) {
    if (value.starts_with(kMemory)) return parseMemory(value);
    if (value.starts_with(kBit)) return parseBit(value);
    return std::nullopt;
}

std::vector<AsmWatchPointFile::Line> AsmWatchPointFile::read(const std::string& file) {
    std::vector<Line> lines;
    const auto document = settings::PrivateProfile(file).snapshot();
    if (!document) return lines;
    for (auto& key : readNumberedSection(*document, kWatchPointSection, "wp", keyName)) {
        Line line{std::move(key.key), std::move(key.value), std::nullopt, key.place, std::move(key.stored)};
        // Reads line.value because key.value has already been moved from. Lines at other places
        // keep their text but get no entry.
        if (NumberedKey::entryAt(line.place)) line.entry = parse(line.value);
        lines.push_back(std::move(line));
    }
    return lines;
}

system::FileWriteResult AsmWatchPointFile::write(const std::string& file, const std::vector<std::string>& values,
                                                 const std::vector<std::string>& keptTexts,
                                                 std::vector<std::string>* leftOut) {
    // An entry is written as it is formatted, as long as it reads back as the
    // same entry: a bit line's closing blank, which a reading drops, is no
    // reason to quote it.
    const auto stored = [](const std::string& value) {
        // Passes the value through the document's own reading and compares both results as
        // formatted text. A lost blank after the size changes nothing, but a memory expression
        // that came back altered would differ and go to storedText.
        const auto read = parse(settings::IniDocument::valueOf(value));
        const auto written = parse(value);
        return read && written && format(*read) == format(*written) ? value : storedText(value).value_or(value);
    };
    const auto lines = numberedLines(values, keptTexts, keyName, leftOut, stored);
    // The lines are merged with what the rewrite hands in as the section's current lines, so no
    // earlier read() is needed.
    return settings::PrivateProfile(file).rewriteSectionLines(kWatchPointSection, [&](const auto& current) {
        return savedSectionLines(current, lines, "wp", keyName);
    });
}

}  // namespace qel::host
