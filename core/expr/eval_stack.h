// The evaluation stack of one walk over a chain.
#pragma once

#include <cstddef>
#include <vector>

#include "core/expr/eval_errors.h"
#include "core/expr/eval_operand.h"

namespace qel::core::expr {

class EvalStack {
public:
    void push(EvalOperand operand) { entries_.push_back(std::move(operand)); }
    // A chain whose operators lack operands fails instead of reading below
    // the stack.
    EvalOperand pop() {
        if (entries_.empty()) throw Refusal{err::kIllegal};
        EvalOperand top = std::move(entries_.back());
        entries_.pop_back();
        return top;
    }
    const EvalOperand* top() const { return entries_.empty() ? nullptr : &entries_.back(); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<EvalOperand> entries_;
};

}  // namespace qel::core::expr
