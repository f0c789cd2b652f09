// The register window's column widths as it keeps them in "ColumnWidth":
// name, value and radix column in pixels, "%d,%d,%d".
#pragma once

#include "platform/portable_types.h"

#include <array>
#include <optional>
#include <string>

namespace qel::host {

// The three widths when each lies between 0 and a width no screen is wider
// than, else none: the window then fits its columns to their texts. The
// widths add up to the window's first width, which a stored 2^31-1 would
// overflow.
QEL_EXPORT std::optional<std::array<int, 3>> parseRegisterColumnWidths(const std::string& text);

}  // namespace qel::host
