// A column of the list views: its width in characters (what the profile
// keeps), its pixel edges, and where its right border is being dragged to;
// and the two rules every list view's border drag follows.
#pragma once

#include "platform/settings/bounded_setting.h"

#include <algorithm>

namespace qel::rtos {

// The mouse at x takes hold of a border at borderX within a pixel of it.
constexpr bool nearBorder(int borderX, int x) { return borderX - 2 < x && x < borderX + 2; }
// Where a border dragged to x rests: 3 pixels short of the client's right
// edge at most, 3 pixels right of its column's left edge at least (that
// wins in a narrow client).
constexpr int borderDragX(int x, int left, int clientWidth) { return std::max(std::min(x, clientWidth - 3), left + 3); }

// A column width in characters as the profile keeps it: a screen-wide
// column at the smallest font holds a few hundred characters, so a stored
// width past 1000 is a damaged one (and, times the character width, would
// overflow the pixel edges).
inline constexpr settings::SettingRange kStoredColumnChars{0, 1000};

struct ViewColumn {
    int visible = 1;
    int width = 0;  // characters
    int left = 0;
    int right = 0;
    int dragX = 0;
    int pixelWidth = 0;
};

}  // namespace qel::rtos
