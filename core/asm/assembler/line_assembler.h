// One line of Dulo assembly source into machine code at a target address.
// One instance per library (lineAssembler()); not reentrant: the code of
// the last line stays in its buffer until the next call.
#pragma once

#include "core/asm/assembler/asm_errors.h"
#include "core/asm/assembler/asm_operand.h"
#include "core/asm/assembler/asm_scanner.h"
#include "core/asm/assembler/assembler_services.h"
#include "core/asm/assembler/code_buffer.h"
#include "core/asm/assembler/line_symbols.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qel::asm_::line {

class LineAssembler {
public:
    explicit LineAssembler(AssemblerServices& services) : symbols_(services) {}
    void setServices(AssemblerServices& services) { symbols_.setServices(services); }

    // Assembles the line at *address, writes its code to target memory and
    // advances the address. kOk, kAlreadyReported (the error is in the
    // error state already), or the error number.
    AsmStatus make(std::uint32_t& address, std::string_view line);
    // Assembles the line without writing memory or defining any name.
    AsmStatus translate(std::uint32_t address, std::string_view line);

    // The code of the last line: its length includes reserved space.
    std::uint8_t* code() { return code_.data(); }
    std::size_t length() const { return code_.length(); }
    std::size_t written() const { return code_.written(); }
    // Whether the last line got past its head (its outputs are meaningful).
    bool pastHead() const { return pastHead_; }

private:
    AsmStatus asm_assemble(std::uint32_t address, std::string_view line);
    AsmStatus asm_line(std::uint32_t address, std::string_view line);
    AsmStatus asm_line_head(std::string& label, std::int32_t& standing);
    AsmStatus defineLabel(const std::string& label, std::uint32_t address);
    AsmStatus equate(const std::string& name);
    AsmStatus bitEquate(const std::string& name);

    AsmScanner scanner_;
    OperandPool pool_;
    AsmCodeBuffer code_;
    LineSymbols symbols_;
    bool pastHead_ = false;
};

LineAssembler& lineAssembler();

}  // namespace qel::asm_::line
