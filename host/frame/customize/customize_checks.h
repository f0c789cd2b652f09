// The checks the Customize pages run on what the user typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host::customize {

// A number typed in a field: trimmed of blanks, digits only, within
// [low, high]. With `zeroOnlyAsZero`, the value 0 is taken only from the text
// "0" itself ("00" is refused).
std::optional<int> typedNumber(std::string_view text, int low, int high, bool zeroOnlyAsZero = false);

// The search path the core keeps is folders joined by ";": a folder holding
// one cannot be kept, and a path of more than 4095 bytes is refused whole
// rather than cut.
inline constexpr std::size_t kMaxSearchPath = 4095;
bool folderFitsSearchPath(std::string_view folder);
std::optional<std::string> joinSearchPath(const std::vector<std::string>& folders);
// Every piece between separators, an empty one too; none for an empty text.
std::vector<std::string> splitSearchPath(std::string_view text);

}  // namespace qel::host::customize
