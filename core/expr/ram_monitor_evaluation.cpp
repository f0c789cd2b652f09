/*
 * Runs an ordinary evaluation with the evaluator's memory reads switched to the monitor's copy,
 * and withholds the answer if the copy became invalid on the way.
 */
#include "core/expr/ram_monitor_evaluation.h"

#include "core/expr/evaluation_driver.h"
#include "core/expr/expression_evaluator.h"

namespace qel::core::expr {
namespace {

// The mode is off again however the evaluation ends.
class RamMonitorMode {
public:
    explicit RamMonitorMode(RamMonitorCopy& copy) : copy_(copy) {
        copy_.setMode(true);
        copy_.setStatus(0);
    }
    ~RamMonitorMode() {
        // Validity must be tested before the mode is switched off, because setMode makes the copy
        // valid again.
        if (!copy_.valid()) copy_.setStatus(0);
        copy_.setMode(false);
    }
    RamMonitorMode(const RamMonitorMode&) = delete;
    RamMonitorMode& operator=(const RamMonitorMode&) = delete;
    bool valid() const { return copy_.valid(); }

private:
    RamMonitorCopy& copy_;
};

}  // namespace

ANSWER_tag* evaluateInRamMonitor(const Symbol_Node_tag* chain, int mode,
                                 std::uint32_t scopeAddress) {
    RamMonitorMode ramMode(expressionEvaluator().ramMonitor);
    ANSWER_tag* answer = evaluateChain(chain, mode, scopeAddress);
    // The result is chosen while ramMode still lives, so its destructor has not yet reset
    // validity.
    return ramMode.valid() ? answer : nullptr;
}

}  // namespace qel::core::expr
