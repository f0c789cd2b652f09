/*
 * Answers symbol, label and bit symbol requests by calling the SYMTAB_ functions and turning their
 * int results and out-parameters into optionals, pointers or bools. A request passes its checks
 * first (kind, mode, name, or the target's support for bit symbols), then goes to the table, and a
 * miss raises the current error. The enumerations go through two shared helpers and keep their
 * place in queryPositions(), so each call goes on from the position an earlier one left.
 */
#include "core/loaders/symbol_queries.h"

#include "core/loaders/load_target.h"
#include "core/loaders/query_errors.h"
#include "core/loaders/query_modes.h"
#include "core/symbols/symtab.h"
#include "core/target/error_state.h"

namespace qel::core::loaders::symbol_queries {
namespace {

using Getter = int (*)(std::int32_t, const char**, std::uint32_t*);
using BitGetter = int (*)(std::int32_t, const char**, std::uint32_t*, std::uint32_t*);

void fail(std::uint32_t error) { errorState().raise(error); }

// The name checks every user symbol and bit symbol passes, each naming it.
bool acceptableName(const char* name) {
    // Operator characters are tested first, so a name that fails both checks is reported as
    // kIllegalCharacters.
    if (SYMTAB_HasOperatorChar(name)) {
        errorState().raise(query_errors::kIllegalCharacters, name);
        return false;
    }
    if (SYMTAB_IsReservedWord(name)) {
        errorState().raise(query_errors::kReservedWord, name);
        return false;
    }
    return true;
}

// Raises the error itself, so a caller just returns its own empty result.
bool bitSymbolsSupported() {
    if (loadTarget().hasBitSymbols()) return true;
    fail(query_errors::kNoBitSymbols);
    return false;
}

// Mode and kind are both checked before the position is advanced, so a refused request leaves the
// enumeration where it was.
std::optional<NamedValue> enumerate(std::int32_t kind, std::int32_t mode,
                                    EnumerationPosition& position, Getter symbols,
                                    Getter labels) {
    const auto step = stepOf(mode);
    if (!step) return std::nullopt;
    const auto which = symbolKindOf(kind);
    if (!which) return std::nullopt;
    NamedValue entry;
    const Getter get = *which == SymbolKind::Symbols ? symbols : labels;
    if (!get(position.advance(*step), &entry.name, &entry.value)) {
        fail(query_errors::kNoMoreSymbols);
        return std::nullopt;
    }
    return entry;
}

// Support is tested before the mode: a target without bit symbols gets kNoBitSymbols whatever the
// mode, and the position does not move.
std::optional<BitSymbol> enumerateBits(std::int32_t mode, EnumerationPosition& position,
                                       BitGetter get) {
    if (!bitSymbolsSupported()) return std::nullopt;
    const auto step = stepOf(mode);
    if (!step) return std::nullopt;
    BitSymbol entry;
    if (!get(position.advance(*step), &entry.name, &entry.address, &entry.bit)) {
        fail(query_errors::kNoMoreSymbols);
        return std::nullopt;
    }
    return entry;
}

}  // namespace

const char* valueToName(std::int32_t kind, std::uint32_t value) {
    const auto which = symbolKindOf(kind);
    if (!which) return nullptr;
    const char* name = nullptr;
    const int found = *which == SymbolKind::Symbols ? SYMTAB_ValToSymPreferSym(value, &name)
                                                    : SYMTAB_ValToSymPreferLabel(value, &name);
    if (!found) fail(query_errors::kNoSymbol);
    // The pointer is handed out only on success, so whatever a failed lookup left in it does not
    // reach the caller.
    return found ? name : nullptr;
}

std::optional<std::uint32_t> nameToValue(std::int32_t kind, const char* name) {
    const auto which = symbolKindOf(kind);
    if (!which) return std::nullopt;
    std::uint32_t value = 0;
    // A null name short-circuits to "not found" and never reaches the table. A symbol whose value
    // is 0 still counts as found, since the optional, not the value, tells a miss.
    const int found = name && (*which == SymbolKind::Symbols
                                   ? SYMTAB_SymToValPreferSym(name, &value)
                                   : SYMTAB_SymToValPreferLabel(name, &value));
    if (!found) {
        fail(query_errors::kNoSymbol);
        return std::nullopt;
    }
    return value;
}

// The order of the checks decides which error is seen: the name, then the kind, then a duplicate,
// then the store itself.
bool storeUserSymbol(std::int32_t kind, const char* name, std::uint32_t value) {
    if (!name) name = "";
    if (!acceptableName(name)) return false;
    const auto which = symbolKindOf(kind);
    if (!which) return false;
    const bool symbols = *which == SymbolKind::Symbols;
    // Only the existence check of the requested kind is asked.
    if (symbols ? SYMTAB_SymExists(name) : SYMTAB_LabelExists(name)) {
        errorState().raise(query_errors::kAlreadyDefined, name);
        return false;
    }
    // Any refusal by the table is reported as kNoMemory, so the causes with an error of their own
    // must be ruled out before this call.
    if (!(symbols ? SYMTAB_AddUserSym(name, value) : SYMTAB_AddUserLabel(name, value))) {
        fail(query_errors::kNoMemory);
        return false;
    }
    return true;
}

std::optional<NamedValue> globalSymbol(std::int32_t kind, std::int32_t mode) {
    // Symbols and labels share this one position: changing the kind between calls does not by
    // itself restart the enumeration.
    return enumerate(kind, mode, queryPositions().globalSymbols, SYMTAB_GetGlobalSym,
                     SYMTAB_GetGlobalLabel);
}

std::optional<NamedValue> localSymbol(std::int32_t kind, std::int32_t mode) {
    return enumerate(kind, mode, queryPositions().localSymbols, SYMTAB_GetLocalSym,
                     SYMTAB_GetLocalLabel);
}

const char* bitToName(std::uint32_t bit, std::uint32_t address) {
    if (!bitSymbolsSupported()) return nullptr;
    const char* name = nullptr;
    // The table takes the address before the bit, the reverse of this function's parameters. Both
    // are 32-bit unsigned, so the compiler would not notice a swap.
    if (!SYMTAB_ValToBit(address, bit, &name)) {
        fail(query_errors::kNoSymbol);
        return nullptr;
    }
    return name;
}

std::optional<BitSymbol> nameToBit(const char* name) {
    if (!bitSymbolsSupported()) return std::nullopt;
    BitSymbol entry;
    // The result carries the caller's own pointer, so its name lives only as long as the string
    // passed in.
    entry.name = name;
    if (!name || !SYMTAB_BitToVal(name, &entry.address, &entry.bit)) {
        fail(query_errors::kNoSymbol);
        return std::nullopt;
    }
    return entry;
}

bool storeUserBit(const char* name, std::uint32_t bit, std::uint32_t address) {
    if (!name) name = "";
    if (!bitSymbolsSupported() || !acceptableName(name)) return false;
    if (SYMTAB_BitExists(name)) {
        errorState().raise(query_errors::kAlreadyDefined, name);
        return false;
    }
    // Address and bit change places here too, as in bitToName.
    if (!SYMTAB_AddUserBit(name, address, bit)) {
        fail(query_errors::kNoMemory);
        return false;
    }
    return true;
}

std::optional<BitSymbol> globalBit(std::int32_t mode) {
    return enumerateBits(mode, queryPositions().globalBits, SYMTAB_GetGlobalBit);
}

std::optional<BitSymbol> localBit(std::int32_t mode) {
    return enumerateBits(mode, queryPositions().localBits, SYMTAB_GetLocalBit);
}

}  // namespace qel::core::loaders::symbol_queries
