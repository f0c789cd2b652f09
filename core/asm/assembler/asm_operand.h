// One operand as the encoders see it, and the pool of records a line takes
// its operands from.
#pragma once

#include "core/asm/assembler/asm_errors.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel::asm_::line {

struct AsmOperand {
    std::int32_t cls = 0;  // operand class (operand_classes.h); 0 until set
    bool indirect = false;  // written inside an extra pair of brackets
    AsmStatus error = err::kOk;
    // Width written after ":" (8, 16, 24; 11, 19, 27 for bit operands), or 0.
    std::int32_t width = 0;
    // Immediate, displacement or address; for bit operands base x 16 + bit.
    std::int32_t value = 0;
};

class OperandPool {
public:
    static constexpr std::size_t kRecords = 10;

    void clear() { used_ = 0; }
    // A cleared record; once all are taken, a record that carries the
    // failure, so a long register list ends cleanly.
    AsmOperand& take() {
        if (used_ == kRecords) {
            exhausted_ = AsmOperand{};
            exhausted_.error = err::kTooManyOperands;
            return exhausted_;
        }
        records_[used_] = AsmOperand{};
        return records_[used_++];
    }

private:
    std::array<AsmOperand, kRecords> records_{};
    std::size_t used_ = 0;
    AsmOperand exhausted_;
};

}  // namespace qel::asm_::line
