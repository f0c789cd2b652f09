// Symbols of the external part (global) and of assembler module blocks
// (local): the symbol class a type code gives, and the pairing of the two
// halves that together describe one bit symbol.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qel::core::loaders::ieee695 {

enum class SymbolScope { Global, Local };

// One reading of the external part, or one assembler module block: a half
// waits here, under the bit symbol's name, until its partner comes. A half
// without partner is dropped with the map.
class Ieee695BitPairs {
public:
    // Makes the symbol of the type code (labels, symbols, packed bit symbols
    // and the halves). Throws Ieee695FormatError for a type code that names
    // no symbol class and for a bit-number half with an empty name;
    // CLoadError 1550 when the symbol tables
    // refuse an entry.
    void add(SymbolScope scope, std::uint32_t typeCode, const std::string& name, std::uint32_t value);

private:
    std::map<std::string, std::uint32_t> halves_;
};

// Throws CLoadError 1550 when a symbol or line table refused an entry.
void ieee695Registered(int result);

}  // namespace qel::core::loaders::ieee695
