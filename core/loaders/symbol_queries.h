// Symbols, labels and bit symbols as the LOAD_ exports see them: which table
// is asked first, the checks before a user symbol is stored, and the error
// of each failure. Every failure sets the current error; texts handed out
// belong to the symbol tables.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::core::loaders {

struct NamedValue {
    const char* name = nullptr;
    std::uint32_t value = 0;
};

struct BitSymbol {
    const char* name = nullptr;
    std::uint32_t bit = 0;
    std::uint32_t address = 0;
};

namespace symbol_queries {

const char* valueToName(std::int32_t kind, std::uint32_t value);
std::optional<std::uint32_t> nameToValue(std::int32_t kind, const char* name);
bool storeUserSymbol(std::int32_t kind, const char* name, std::uint32_t value);
std::optional<NamedValue> globalSymbol(std::int32_t kind, std::int32_t mode);
std::optional<NamedValue> localSymbol(std::int32_t kind, std::int32_t mode);

const char* bitToName(std::uint32_t bit, std::uint32_t address);
std::optional<BitSymbol> nameToBit(const char* name);
bool storeUserBit(const char* name, std::uint32_t bit, std::uint32_t address);
std::optional<BitSymbol> globalBit(std::int32_t mode);
std::optional<BitSymbol> localBit(std::int32_t mode);

}  // namespace symbol_queries
}  // namespace qel::core::loaders
