/*
 * Sorts named values into labels, symbols and bit symbols by type code and enters them in the
 * global or local table. A bit symbol may come packed in one value or as two halves in either
 * order; the first half waits in a map until the second one completes it. Table results for labels
 * and symbols go through one check that turns a zero into a load error.
 */
#include "core/loaders/ieee695/ieee695_symbols.h"

#include "core/loaders/ieee695/ieee695_input.h"
#include "core/loaders/load_error.h"
#include "core/symbols/symtab.h"

namespace qel::core::loaders::ieee695 {
namespace {

// Type codes of the symbol classes.
constexpr std::uint32_t kLabel = 0, kLabelToo = 15, kPackedBit = 16, kSymbol = 17, kSymbolToo = 32,
                        kAddressHalf = 48, kBitHalf = 49;

void addLabel(SymbolScope scope, const std::string& name, std::uint32_t value) {
    ieee695Registered(scope == SymbolScope::Global ? SYMTAB_AddGlobalLabel(name.c_str(), value)
                                                   : SYMTAB_AddLocalLabel(name.c_str(), value));
}

void addSymbol(SymbolScope scope, const std::string& name, std::uint32_t value) {
    ieee695Registered(scope == SymbolScope::Global ? SYMTAB_AddGlobalSym(name.c_str(), value)
                                                   : SYMTAB_AddLocalSym(name.c_str(), value));
}

void addBit(SymbolScope scope, const std::string& name, std::uint32_t address, std::uint32_t bit) {
    if (scope == SymbolScope::Global) SYMTAB_AddGlobalBit(name.c_str(), address, bit);
    else SYMTAB_AddLocalBit(name.c_str(), address, bit);
}

}  // namespace

void ieee695Registered(int result) {
    if (result == 0) throw CLoadError(load_errors::kNoMemory);
}

void Ieee695BitPairs::add(SymbolScope scope, std::uint32_t typeCode, const std::string& name,
                          std::uint32_t value) {
    switch (typeCode) {
        case kLabel:
        case kLabelToo: addLabel(scope, name, value); return;
        // The low three bits are the bit number and the twenty above them the address: 0x23D gives
        // address 0x47, bit 5.
        case kPackedBit: addBit(scope, name, (value >> 3) & 0xFFFFF, value & 7); return;
        case kSymbol:
        case kSymbolToo: addSymbol(scope, name, value); return;
        case kAddressHalf: {
            // Whichever half comes first waits under the symbol's name. Here a stored partner is
            // the bit number, in the other case it is the address.
            const auto partner = halves_.find(name);
            if (partner == halves_.end()) halves_.emplace(name, value);
            else addBit(scope, name, value, partner->second);
            return;
        }
        case kBitHalf: {
            // The bit-number half is named after the bit symbol plus one
            // character; an empty name has no character to remove.
            if (name.empty()) throw Ieee695FormatError();
            // A bit-number half named "flag1" belongs to the symbol "flag", the name under which
            // its address half is stored.
            const std::string symbol = name.substr(0, name.size() - 1);
            const auto partner = halves_.find(symbol);
            if (partner == halves_.end()) halves_.emplace(symbol, value);
            else addBit(scope, symbol, partner->second, value);
            return;
        }
        default: throw Ieee695FormatError();
    }
}

}  // namespace qel::core::loaders::ieee695
