// What an assembler-level expression looks up outside itself: symbols and
// labels, source lines, registers and target memory. Each query that fails
// has set the current error itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qel::core::expr::asmexpr {

class AsmEnvironment {
public:
    virtual ~AsmEnvironment() = default;
    virtual std::optional<std::uint32_t> symbol(const std::string& name, bool symbolsFirst) = 0;
    // file empty: the current source file.
    virtual std::optional<std::uint32_t> lineAddress(const std::string& file,
                                                     std::uint32_t line) = 0;
    virtual std::optional<std::uint32_t> reg(int number) = 0;
    virtual bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) = 0;
};

// The loaded program's tables and target control, through their exports.
AsmEnvironment& loadedProgramEnvironment();

}  // namespace qel::core::expr::asmexpr
