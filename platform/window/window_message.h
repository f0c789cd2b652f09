// A window message as our libraries exchange it. The widths are those of the
// desktop program the system was written for: a 32-bit message number and two
// pointer-sized parameters, so a pointer or a packed pair of 16-bit
// coordinates fits in either.
#pragma once

#include <cstdint>

#include "platform/portable_types.h"

namespace qel::win {

using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct WindowMessage {
    WindowHandle window = nullptr;
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

}  // namespace qel::win
