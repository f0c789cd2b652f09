#pragma once
// The interpreter's view of the processor: registers of the selected bank,
// the selected stack pointer, sized memory access and the stack.

#include <cstdint>

#include "simtarget/alu.h"
#include "simtarget/bus_log.h"
#include "simtarget/register_file.h"
#include "simtarget/target_memory.h"

namespace qel::sim {

// The general registers as instructions name them.
enum class CpuRegister {
    R0, R1, R2, R3, A0, A1, SB, FB,  // of the selected bank
    R0L, R0H, R1L, R1H,              // byte halves
    R2R0, R3R1,                      // register pairs
    SP, FLG, INTB, PC,
};

class CpuState {
public:
    CpuState(TargetMemory& memory, RegisterFile& registers) : memory_(memory), registers_(registers) {}

    uint32_t get(CpuRegister r) const;
    void set(CpuRegister r, uint32_t value);

    // A register of the register file by its number (control registers).
    uint32_t registerValue(int number) const { return registers_.get(number); }
    void setRegisterValue(int number, uint32_t value) { registers_.set(number, value); }

    uint32_t flags() const { return registers_.get(reg::FLG); }
    void setFlags(uint32_t value) { registers_.set(reg::FLG, value); }
    void apply(const AluResult& r) { setFlags(applyFlags(flags(), r)); }

    uint32_t pc() const { return registers_.pc(); }
    void setPc(uint32_t value) { registers_.setPc(value & kAddressMask); }

    // Every access goes into the log when there is one.
    void setBusLog(BusLog* log) { log_ = log; }
    // Reads that follow are vector reads.
    void markVectorReads(bool on) {
        if (log_) log_->vectorMode = on;
    }

    // Little-endian memory of 1 to 4 bytes.
    uint32_t load(uint32_t address, OperandSize size) const;
    void store(uint32_t address, uint32_t value, OperandSize size);

    // The stack grows downwards; bytes and words take two bytes, addresses
    // and longs four, so that frames stay aligned.
    void push(uint32_t value, OperandSize size);
    uint32_t pop(OperandSize size);

private:
    int bankBase() const;
    static int slot(OperandSize size);

    TargetMemory& memory_;
    RegisterFile& registers_;
    BusLog* log_ = nullptr;
};

}  // namespace qel::sim
