/*
 * Runs a table of words through SYMTAB_IsReservedWord between Init and Clear: some match in any
 * letter case (MoV), others only as spelt (.SECTION but not .section), and empty text or a longer
 * word such as MOVE is refused.
 */
#include "core/symbols/symtab.h"

#include <gtest/gtest.h>

namespace qel::core {
namespace {

TEST(ReservedWords, CaseRulesOfBothParts) {
    ASSERT_EQ(SYMTAB_Init(), 1);
    const std::pair<const char*, int> cases[] = {
        {"MOV", 1},   {"mov", 1},   {"MoV", 1},          {"r0l", 1},  {"XOR", 1},
        {"int", 1},   {"Short", 0}, {"Int", 1},  // INT is also a mnemonic
          {"unsigned char", 1}, {"UNSIGNED CHAR", 0},
        {".SECTION", 1}, {".section", 0}, {"..MACREP", 1},
        {"GE", 1},    {"ge", 0},    {"GEU", 1},          {"geu", 0},
        {"c", 1},     {"o", 1},     {"z", 1},            // also register names
        {"", 0},      {"MOVE", 0},  {"main", 0},
    };
    for (auto [word, expected] : cases) EXPECT_EQ(SYMTAB_IsReservedWord(word), expected) << word;
    SYMTAB_Clear();
}

}  // namespace
}  // namespace qel::core
