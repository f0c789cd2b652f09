// The CEXP_ exports: each one guarded line into the parser, the evaluation
// or the evaluator's state.
#include <new>

#include "core/api/cexp.h"
#include "core/expr/eval_errors.h"
#include "core/expr/evaluation_driver.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/expression_parsing.h"
#include "core/expr/number_evaluation.h"
#include "core/expr/ram_monitor_evaluation.h"
#include "core/expr/symbol_chain.h"
#include "core/target/error_state.h"

using namespace qel::core::expr;

namespace {

// No exception leaves an export: running out of memory fails the call.
template <class R, class Body>
R guarded(R failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        // Any exception lands here, not only a failed allocation, and is reported as 6404 together
        // with the caller's own failure value. Since the function is noexcept, a throw from raise
        // itself would end the process.
        qel::core::errorState().raise(err::kIllegal);
        return failure;
    }
}

}  // namespace

std::int32_t CEXP_Get_Symbol_Node(const char* text, Symbol_Node_tag** chain) {
    return guarded(0, [&] { return parseExpression(text, chain) ? 1 : 0; });
}

void CEXP_Delete_Symbol_Node(Symbol_Node_tag* chain) { deleteChain(chain); }

ANSWER_tag* CEXP_Gen_TreeWithMode(Symbol_Node_tag* chain, int mode, std::uint32_t scopeAddress) {
    // The pointer returned is the evaluator's single answer record, so a later successful
    // evaluation overwrites it. Callers copy what they need and do not free it.
    return guarded<ANSWER_tag*>(nullptr, [&] { return evaluateChain(chain, mode, scopeAddress); });
}

ANSWER_tag* CEXP_Gen_Tree(Symbol_Node_tag* chain, std::uint32_t scopeAddress) {
    // Needs no guard of its own, because the call with mode 0 is already guarded.
    return CEXP_Gen_TreeWithMode(chain, 0, scopeAddress);
}

ANSWER_tag* CEXP_Gen_Tree_RRAM(Symbol_Node_tag* chain, int mode, std::uint32_t scopeAddress) {
    return guarded<ANSWER_tag*>(nullptr,
                                [&] { return evaluateInRamMonitor(chain, mode, scopeAddress); });
}

void CEXP_Set_UpDown_Addr(std::uint32_t address, std::uint32_t frameBase) {
    expressionEvaluator().frame = SelectedCallFrame{address, frameBase, true};
}

// Only the flag is dropped and the old numbers stay in place, so readers must test valid before
// using either one.
void CEXP_Clear_UpDown_Addr() { expressionEvaluator().frame.valid = false; }

void CEXP_Get_RRAM() {
    guarded(0, [] {
        // The 0 serves only to give guarded a result type. A refresh that throws shows up in the
        // current error, not to the caller directly.
        expressionEvaluator().ramMonitor.refresh(evaluatorTarget());
        return 0;
    });
}

void CEXP_Clear_rram() { expressionEvaluator().ramMonitor.clearAttributes(); }

// The scanner and the parser keep nothing between calls.
void CEXP_Destractor() {}

extern "C" {

std::int32_t CEXP_Get_UpDown_Addr(std::uint32_t* address, std::uint32_t* frameBase) {
    const SelectedCallFrame& frame = expressionEvaluator().frame;
    // Either pointer may be null, and without a selected frame the caller gets zeros instead of
    // the stale numbers.
    if (address) *address = frame.valid ? frame.codeAddress : 0;
    if (frameBase) *frameBase = frame.valid ? frame.frameBase : 0;
    return frame.valid ? 1 : 0;
}

std::int32_t CEXP_Eval(const char* text, std::uint32_t* value) {
    return guarded(0, [&] {
        // The caller's number goes in as the starting value, with 0 for a null pointer. A null
        // value thus still tells whether the text evaluates, and a failed call leaves *value as it
        // was.
        std::uint32_t result = value ? *value : 0;
        const bool ok = evaluateNumber(text, result);
        if (ok && value) *value = result;
        return ok ? 1 : 0;
    });
}

void cexp_set_RRAM_MODE() { expressionEvaluator().ramMonitor.setMode(true); }
void cexp_reset_RRAM_MODE() { expressionEvaluator().ramMonitor.setMode(false); }
}
