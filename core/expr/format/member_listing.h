// The detail text of a structure, union or class in the script form: one
// line per data member with its type, name and current value, one level
// deep, at most 21 lines.
#pragma once

#include "core/expr/format/value_reader.h"

#include <cstdint>
#include <string>

class CVType;

namespace qel::core::expr::format {

inline constexpr std::size_t kMaxMemberLines = 21;

std::string memberListing(FormatContext& context, const CVType* aggregate,
                          std::uint32_t address);

}  // namespace qel::core::expr::format
