// The assembler-level expression front end: numbers, addresses and counts
// typed anywhere in the debugger are read through it.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Starts the full grammar and empties the macro variables; until it is
// called an expression is a single primary.
QEL_EXPORT void EXP_Init();
// Evaluates the text; numbers without a prefix are read in the radix (2, 10
// or 16; 0 keeps the current default). A non-zero symbolFirst looks names up
// among symbols before labels. 1 and *value on success, else 0 with the
// current error set.
QEL_EXPORT int EXP_Eval(const char* text, int radix, int symbolFirst, std::uint32_t* value);
// As EXP_Eval with the evaluator chosen for this call only, as the setting
// [OTHER] EXPRESS would choose it: 0 the assembler, 1 C, 2 the assembler
// then C, 3 C then the assembler; any other value follows the setting.
QEL_EXPORT int EXP_Eval_Express(const char* text, int radix, int symbolFirst, int express,
                                std::uint32_t* value);
// The assembler-level evaluator alone; the radix applies to this call only.
// *value is 0 when nothing was evaluated.
QEL_EXPORT int EXP_ASM_Eval(const char* text, int radix, int symbolFirst, std::uint32_t* value);
// Performs "%name = expression" on a macro variable; 1 when it was set, else 0 with the
// current error set.
QEL_EXPORT int EXP_Eassign(const char* statement, int radix, int symbolFirst);
// Sets the default radix unless radix is 0; the default radix after the call.
QEL_EXPORT int EXP_Change_RADIX(int radix);
}
