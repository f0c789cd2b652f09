// The debugger core as a macro program sees it, made of memory: what is
// written to the target, its registers, PC and breakpoints reads back, every
// run or step succeeds at once, and every other core function answers as a
// core with no program loaded does (0, nothing found). Outputs a function
// leaves unwritten stay as the service gave them.
#pragma once

#include "addins/macro/engine/core_functions.h"

namespace qel::fuzz {

// One table, its target state kept across runs of the fuzz target.
const qel::macro::CoreFunctions& macroCoreDouble();
// A target as it is when the debugger starts.
void resetMacroCoreDouble();

}  // namespace qel::fuzz
