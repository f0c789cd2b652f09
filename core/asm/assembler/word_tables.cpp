/*
 * Exact-name look-ups by binary search over three constant word tables, each giving a pointer to
 * the table's own row, or null. They share one search routine, which relies on an order checked at
 * compile time. The span accessors hand out the same rows for walking a whole table.
 */
#include "core/asm/assembler/word_tables.h"

#include "core/asm/assembler/directive_words.h"
#include "core/asm/assembler/mnemonic_words.h"
#include "core/asm/assembler/register_words.h"

#include <algorithm>

namespace qel::asm_::line {
namespace {

// Strict less-than also refuses a repeated name, so a table that passes holds each name once;
// tables of 0 or 1 rows pass without a comparison.
template <std::size_t N>
constexpr bool sortedByName(const std::array<AsmWordRow, N>& rows) {
    for (std::size_t i = 1; i < N; ++i)
        if (!(rows[i - 1].name < rows[i].name)) return false;
    return true;
}
static_assert(sortedByName(words::kRegisterWords), "binary search needs the byte order");
static_assert(sortedByName(words::kMnemonicWords), "binary search needs the byte order");
static_assert(sortedByName(words::kDirectiveWords), "binary search needs the byte order");

const AsmWordRow* find(AsmWordTable rows, std::string_view name) {
    const auto it = std::lower_bound(rows.begin(), rows.end(), name,
                                     [](const AsmWordRow& row, std::string_view n) { return row.name < n; });
    // An absent word lands on the first larger row or on the end, and the end must be ruled out
    // before the row is read.
    return it != rows.end() && it->name == name ? &*it : nullptr;
}

}  // namespace

const AsmWordRow* findRegisterWord(std::string_view name) { return find(words::kRegisterWords, name); }
const AsmWordRow* findMnemonic(std::string_view name) { return find(words::kMnemonicWords, name); }
const AsmWordRow* findDirective(std::string_view name) { return find(words::kDirectiveWords, name); }
const AsmWordRow& unknownDebuggingDirective() { return words::kUnknownDebuggingRow; }

AsmWordTable registerWords() { return words::kRegisterWords; }
AsmWordTable mnemonicWords() { return words::kMnemonicWords; }
AsmWordTable directiveWords() { return words::kDirectiveWords; }

}  // namespace qel::asm_::line
