// The assembler-level expression front end: numbers, addresses and counts
// typed anywhere in the debugger are read through it.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Evaluates the text; numbers without a prefix are read in the radix (2, 10
// or 16; 0 keeps the current default). A non-zero symbolFirst looks names up
// among symbols before labels. 1 and *value on success, else 0 with the
// current error set.
QEL_EXPORT int EXP_Eval(const char* text, int radix, int symbolFirst, std::uint32_t* value);
// Performs "target = expression"; 1 when the target was set, else 0 with the
// current error set.
QEL_EXPORT int EXP_Eassign(const char* statement, int radix, int symbolFirst);
}
