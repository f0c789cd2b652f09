/*
 * Answers the assembler-level evaluator's questions about symbols, source lines, registers and
 * memory from the loaded program and the target. Each method calls one LOAD_ or IN1_ lookup and
 * turns its failure into nullopt or false. The single shared object holds no state of its own.
 */
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/expr/asmexpr/asm_environment.h"

namespace qel::core::expr::asmexpr {

namespace {

constexpr std::int32_t kSymbolsFirst = 1, kLabelsFirst = 0;

class LoadedProgramEnvironment final : public AsmEnvironment {
public:
    std::optional<std::uint32_t> symbol(const std::string& name, bool symbolsFirst) override {
        std::uint32_t value = 0;
        if (!LOAD_SymToVal(symbolsFirst ? kSymbolsFirst : kLabelsFirst, name.c_str(), &value))
            return std::nullopt;
        return value;
    }
    std::optional<std::uint32_t> lineAddress(const std::string& file,
                                             std::uint32_t line) override {
        const char* in = file.c_str();
        // An empty file means the current source file; if that cannot be had either, the lookup is
        // given a null file name.
        if (file.empty() && !LOAD_GetNowSrc(&in)) in = nullptr;
        std::uint32_t address = 0;
        if (!LOAD_LineToAddr(in, line, &address)) return std::nullopt;
        return address;
    }
    std::optional<std::uint32_t> reg(int number) override {
        const char* name = nullptr;
        std::uint32_t value = 0;
        std::int32_t digits = 0;
        if (!IN1_Get_reg(number, &name, &value, &digits)) return std::nullopt;
        return value;
    }
    bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) override {
        // Only a return of exactly 1 counts as success.
        return IN1_Get_MemNC(address, static_cast<std::uint32_t>(out.size()), out.data()) == 1;
    }
};

}  // namespace

AsmEnvironment& loadedProgramEnvironment() {
    static LoadedProgramEnvironment environment;
    return environment;
}

}  // namespace qel::core::expr::asmexpr
