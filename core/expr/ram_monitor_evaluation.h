// An evaluation whose memory comes from the RAM monitor's copy.
#pragma once

#include <cstdint>

#include "core/api/cexp.h"

namespace qel::core::expr {

// The record, or null when the evaluation failed or needed anything outside
// the window (a register, a byte outside it, a target without the monitor);
// only a failure sets the current error.
ANSWER_tag* evaluateInRamMonitor(const Symbol_Node_tag* chain, int mode,
                                 std::uint32_t scopeAddress);

}  // namespace qel::core::expr
