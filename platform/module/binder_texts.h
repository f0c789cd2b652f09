// The texts the entry-point binder shows.
#pragma once

#include <string_view>

namespace qel::module::texts {

// The message is the prefix, the entry point's name and the suffix.
inline constexpr std::string_view kMissingEntryPointPrefix = "Can not get the address of the function ";
inline constexpr std::string_view kMissingEntryPointSuffix = ".";
inline constexpr std::string_view kMissingEntryPointTitle = "Error";

}  // namespace qel::module::texts
