// Parses arbitrary bytes as a C expression, evaluates what parses against a
// small database and a target made of memory and formats every answer in
// the three print forms; the same bytes go through the assembler-level
// evaluator and a macro-variable assignment. Every input must end in texts
// or a refusal, never a crash, a hang or a stray access.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/api/cexp.h"
#include "core/api/exp.h"
#include "core/api/cppdb.h"
#include "core/expr/asmexpr/expression_front_end.h"
#include "fuzz/memory_expression_target.h"

namespace {

using qel::fuzz::MemoryTarget;
using qel::fuzz::writeDatabase;

struct ChainDeleter {
    void operator()(Symbol_Node_tag* c) const { CEXP_Delete_Symbol_Node(c); }
};

// Names, lines and registers of the assembler-level evaluator, over the
// same memory: "i" and "s" are symbols, line 10 has an address.
class MemoryAsmEnvironment final : public qel::core::expr::asmexpr::AsmEnvironment {
public:
    explicit MemoryAsmEnvironment(MemoryTarget& target) : target_(target) {}
    std::optional<std::uint32_t> symbol(const std::string& name, bool) override {
        if (name == "i") return 0x8000;
        if (name == "s") return 0x8040;
        return std::nullopt;
    }
    std::optional<std::uint32_t> lineAddress(const std::string&, std::uint32_t line) override {
        if (line == 10) return 0x1010;
        return std::nullopt;
    }
    std::optional<std::uint32_t> reg(int number) override { return target_.readRegister(number); }
    bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) override {
        return target_.readMemory(address, out);
    }

private:
    MemoryTarget& target_;
};

void printAll(ANSWER_tag* answer, std::uint8_t choice) {
    static std::array<char, 1024> type, value;
    static std::array<char, 16384> detail;
    const auto radix = static_cast<Radix>((choice >> 2) & 3);
    CEXP_Set_Disp_String((choice >> 3) & 1);
    CEXP_Print_Watch_DATA_QDB(answer, type.data(), value.data(), detail.data(), radix);
    CEXP_Print_Watch_DATA_SCRI(answer, type.data(), value.data(), detail.data(), radix);
    std::int32_t status = 0;
    CEXP_Print_Watch_DATA_QDB_RRAM(answer, type.data(), value.data(), detail.data(), radix,
                                   &status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryTarget target;
    static qel::core::expr::ScopedEvaluatorTarget evaluatorTarget(target);
    static qel::core::cppdb::ScopedLocationTarget locationTarget(target);
    static MemoryAsmEnvironment asmEnvironment(target);
    static qel::core::expr::asmexpr::ScopedAsmEnvironment asmScope(asmEnvironment);
    static const bool written = (writeDatabase(), EXP_Init(), true);
    (void)written;
    if (size == 0) return 0;
    // The first byte chooses mode and scope; the rest is the text.
    const std::uint8_t choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    target.memory.fill(0);
    target.memory[0x10] = 0x00;  // p points at i
    target.memory[0x11] = 0x80;
    target.registers[6] = 0x8100;
    std::uint32_t value = 0;
    EXP_ASM_Eval(text.c_str(), (choice & 1) ? 10 : 16, choice & 2, &value);
    EXP_Eassign(("%v=" + text).c_str(), 16, 0);
    EXP_Eassign(text.c_str(), 16, 0);
    Symbol_Node_tag* raw = nullptr;
    if (CEXP_Get_Symbol_Node(text.c_str(), &raw) != 1) return 0;
    std::unique_ptr<Symbol_Node_tag, ChainDeleter> chain(raw);
    const std::uint32_t scope = (choice & 1) ? 0x1010 : 0x1F00;
    ANSWER_tag* answer = (choice & 2) ? CEXP_Gen_Tree_RRAM(chain.get(), choice >> 4, scope)
                                      : CEXP_Gen_TreeWithMode(chain.get(), choice >> 4, scope);
    printAll(answer, choice);
    return 0;
}
