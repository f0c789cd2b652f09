// Everything the evaluator keeps for the whole process, in one object: the
// result record, the detail error number, the assigned flag, the selected
// call frame and the RAM-monitor copy.
#pragma once

#include <cstdint>

#include "core/api/cexp.h"
#include "core/expr/ram_monitor_copy.h"

namespace qel::core::expr {

struct SelectedCallFrame {
    std::uint32_t codeAddress = 0;
    std::uint32_t frameBase = 0;
    bool valid = false;
};

class ExpressionEvaluator {
public:
    // Overwritten by every evaluation that produces a result.
    ANSWER_tag answer{};
    // The detail of the last failure; kNone (6400) after a resolution that
    // found nothing wrong. Reported when an evaluation fails.
    std::uint32_t errorNumber = 0;
    // Set once an assignment has written the target; cleared when the next
    // evaluation starts.
    bool assigned = false;
    SelectedCallFrame frame;
    RamMonitorCopy ramMonitor;
};

ExpressionEvaluator& expressionEvaluator();

}  // namespace qel::core::expr
