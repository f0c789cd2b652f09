// What the line assembler needs of the rest of the core: the symbol tables,
// the target's top address and its memory. The library's own implementation
// goes through the LOAD_ and IN1_ functions; tests may put another in place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qel::asm_::line {

struct BitAddress {
    std::uint32_t bit = 0;
    std::uint32_t address = 0;
};

// Kinds of name look-up: labels before symbols, or symbols before labels.
inline constexpr std::int32_t kLabelsFirst = 0;
inline constexpr std::int32_t kSymbolsFirst = 1;

class AssemblerServices {
public:
    virtual ~AssemblerServices() = default;
    virtual std::uint32_t topAddress() = 0;
    // Makes the local names of the object that holds `address` resolve first.
    virtual void selectScope(std::uint32_t address) = 0;
    virtual std::optional<std::uint32_t> findSymbol(std::int32_t kind, const std::string& name) = 0;
    virtual std::optional<BitAddress> findBit(const std::string& name) = 0;
    // Stores fail with the symbol tables' own error number in the error state.
    virtual bool storeSymbol(std::int32_t kind, const std::string& name, std::uint32_t value) = 0;
    virtual bool storeBit(const std::string& name, BitAddress bit) = 0;
    // 1, or 0 with the target layer's error.
    virtual int writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) = 0;
    virtual int reportChange(std::uint32_t address) = 0;
};

// The services of the core library.
AssemblerServices& coreAssemblerServices();

}  // namespace qel::asm_::line
