/*
 * Finds a register's number by searching kRegisterNames in order, ignoring case; "pc" gives 19.
 */
#include "core/expr/asmexpr/register_names.h"

#include <algorithm>
#include <cctype>

namespace qel::core::expr::asmexpr {

std::optional<int> registerNumber(std::string_view name) {
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        // The unsigned char parameters keep std::toupper defined for characters above 127.
        return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
            return std::toupper(x) == std::toupper(y);
        });
    };
    for (std::size_t i = 0; i < kRegisterNames.size(); ++i)
        if (sameLetters(kRegisterNames[i], name)) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace qel::core::expr::asmexpr
