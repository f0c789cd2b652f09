// Look-ups in the error-message table.
#pragma once

#include "targetgui/api/errtable.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::targetgui {

// 419 messages of the components, and 16380 for a firmware-information file
// without an entry for the connected firmware, which used to show only as an
// internal error with its number; 16390 and 16391 for a write of target
// memory and a raw block's wait ended by a STOP, which say how far they got.
inline constexpr std::size_t kErrorTableRowCount = 422;

// Every row, in table order (by component, not by number).
std::span<const ErrorTableRow, kErrorTableRowCount> errorTableRows();

// The first row with this number, or null. A plain walk: the table is small
// and read once per message shown.
const ErrorTableRow* findErrorRow(std::uint32_t number);

}  // namespace qel::targetgui
