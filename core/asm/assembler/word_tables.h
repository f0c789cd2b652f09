// Look-up in the three word tables by binary search on the upper-case name.
#pragma once

#include "core/asm/assembler/word_row.h"

#include <span>
#include <string_view>

namespace qel::asm_::line {

// A word table: rows sorted by name in byte order.
using AsmWordTable = std::span<const AsmWordRow>;

// The row of `name` in the register, mnemonic or directive table, or null.
const AsmWordRow* findRegisterWord(std::string_view name);
const AsmWordRow* findMnemonic(std::string_view name);
const AsmWordRow* findDirective(std::string_view name);
const AsmWordRow& unknownDebuggingDirective();

// Every word of the tables, for the fuzz dictionary and the table tests.
AsmWordTable registerWords();
AsmWordTable mnemonicWords();
AsmWordTable directiveWords();

}  // namespace qel::asm_::line
