// The cells a line of text is drawn in, as the file holds its bytes. Every
// byte is a column: a character that decodes as UTF-8 takes one column per
// byte and is drawn in the first of them; a byte that does not (a Latin-1
// letter, half of a Shift-JIS character, a sequence cut short) is a cell of
// its own, drawn as the replacement character. Whatever the encoding, the
// column a click or a search counts is then the column the byte is drawn
// in.
#pragma once

#include <cstddef>
#include <string_view>

namespace qel::host {

struct TextCell {
    // The character drawn, U+FFFD for a byte that does not decode.
    char32_t code = 0;
    // The columns it takes: the bytes it is made of.
    int bytes = 1;
};

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

namespace text_cells_detail {

struct Lead {
    unsigned char first, last;  // the lead bytes of this kind
    int length;
    // The range the second byte must lie in: narrower than 80-BF where the
    // lead alone would allow an overlong form, a surrogate or a code point
    // past U+10FFFF.
    unsigned char secondFirst, secondLast;
};

// Well-formed UTF-8 as Unicode defines it; any other byte starts no
// character.
constexpr Lead kLeads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

}  // namespace text_cells_detail

// The cell that starts at byte `at` of `line` (`at` below its size).
inline TextCell textCellAt(std::string_view line, std::size_t at) {
    if (at >= line.size()) return {kReplacementCharacter, 1};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(line[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return {first, 1};
    for (const text_cells_detail::Lead& lead : text_cells_detail::kLeads) {
        if (first < lead.first || first > lead.last) continue;
        if (line.size() - at < std::size_t(lead.length)) break;
        const unsigned char second = byte(at + 1);
        if (second < lead.secondFirst || second > lead.secondLast) break;
        char32_t code = first & (0xFF >> (lead.length + 1));
        for (int i = 1; i < lead.length; ++i) {
            const unsigned char next = byte(at + std::size_t(i));
            if ((next & 0xC0) != 0x80) return {kReplacementCharacter, 1};
            code = (code << 6) | (next & 0x3F);
        }
        return {code, lead.length};
    }
    return {kReplacementCharacter, 1};
}

}  // namespace qel::host
