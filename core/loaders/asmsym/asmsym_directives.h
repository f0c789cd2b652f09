// The tokens of the assembler symbol file and the directive words that
// start its blocks.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel::core::loaders::asmsym {

enum class AsmSymToken : std::int32_t {
    End = 0,  // the end of the data, or an unknown directive
    Word = 1,
    ParenWord = 2,
    Minus = 3,
    EndOfLine = 4,
    Local = 5,  // never returned: the next word chooses the block kind
    LocalLabel = 6,
    LocalSymbol = 7,
    LocalBit = 8,
    Func = 9,
    Source = 10,
    Language = 11,
    Pointer = 12,
    Call = 13,
    Section = 14,
    Global = 15,  // never returned, as Local
    GlobalLabel = 16,
    GlobalSymbol = 17,
    GlobalBit = 18,
};

struct AsmSymDirective {
    std::string_view word;
    AsmSymToken token;
};

inline constexpr std::array<AsmSymDirective, 8> kAsmSymDirectives{{
    {"LOCAL", AsmSymToken::Local},
    {"FUNC", AsmSymToken::Func},
    {"SOURCE", AsmSymToken::Source},
    {"LANGUAGE", AsmSymToken::Language},
    {"POINTER", AsmSymToken::Pointer},
    {"CALL", AsmSymToken::Call},
    {"SECTION", AsmSymToken::Section},
    {"GLOBAL", AsmSymToken::Global},
}};

}  // namespace qel::core::loaders::asmsym
