#include "host/datawin/register/register_column_widths.h"

#include "platform/settings/bounded_setting.h"

#include <algorithm>
#include <cstdio>

namespace qel::host {

namespace {
// Wider than the widest screens in use (8K is 7680 pixels across).
constexpr settings::SettingRange kColumnPixels{0, 8192};
}  // namespace

std::optional<std::array<int, 3>> parseRegisterColumnWidths(const std::string& text) {
    std::array<int, 3> widths{};
    if (std::sscanf(text.c_str(), "%d,%d,%d", &widths[0], &widths[1], &widths[2]) != 3) return std::nullopt;
    const bool sane =
        std::all_of(widths.begin(), widths.end(), [](int width) { return settings::withinRange(width, kColumnPixels); });
    return sane ? std::optional(widths) : std::nullopt;
}

}  // namespace qel::host
