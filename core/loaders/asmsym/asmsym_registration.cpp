/*
 * Turns a refused symbol into a failed load: a zero answer throws, and bit symbols, which give no
 * answer, have their names measured beforehand.
 */
#include "core/loaders/asmsym/asmsym_registration.h"

#include "core/loaders/load_error.h"
#include "core/symbols/string_arena.h"
#include "core/symbols/symtab.h"

namespace qel::core::loaders::asmsym {

void registered(int result) {
    if (result == 0) throw CLoadError(load_errors::kNoMemory);
}

void addBitSymbol(bool global, const std::string& name, std::uint32_t address, std::uint32_t bit) {
    // The limit itself is refused too, as the terminating NUL needs a byte.
    if (name.size() >= CStringArena::kMaxAllocation) throw CLoadError(load_errors::kNoMemory);
    if (global) SYMTAB_AddGlobalBit(name.c_str(), address, bit);
    else SYMTAB_AddLocalBit(name.c_str(), address, bit);
}

}  // namespace qel::core::loaders::asmsym
