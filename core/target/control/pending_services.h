// What target control asks of the debugging-information database that has no
// export of its own yet.
#pragma once

#include "core/api/cexp.h"
#include "core/api/load.h"

#include <cstdint>

namespace qel::core::control {

// The offset of the saved frame base from the frame base in the current scope.
std::uint32_t savedFrameBaseOffset();

}  // namespace qel::core::control
