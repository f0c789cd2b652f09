// Conversion between UTF-8 and the Japanese double-byte code page the
// target's texts use (Shift-JIS with the desktop's extensions).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel::system {

// None when some character has no Shift-JIS form.
std::optional<std::string> utf8ToShiftJis(std::string_view text);
// None when the bytes are not Shift-JIS.
std::optional<std::string> shiftJisToUtf8(std::string_view bytes);

}  // namespace qel::system
