// Entering what the symbol file holds into the symbol tables: a refused
// entry fails the load with CLoadError 1550 instead of going missing.
#pragma once

#include <cstdint>
#include <string>

namespace qel::core::loaders::asmsym {

void registered(int result);
// Bit symbols are entered without an answer, so a name the tables cannot
// keep is refused before.
void addBitSymbol(bool global, const std::string& name, std::uint32_t address, std::uint32_t bit);

}  // namespace qel::core::loaders::asmsym
