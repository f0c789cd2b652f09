// The expression evaluator: scope selection and the values it reads.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Makes the scope holding the address the evaluator's scope; 1, or 0 when no
// scope holds it.
QEL_EXPORT std::int32_t CEXP_Set_Scope(std::uint32_t address);
}
