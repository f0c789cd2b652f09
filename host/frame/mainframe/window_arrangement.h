// Where the Window menu's arrangement commands put the data windows: a
// cascade, tiles that share the window area without overlapping, and the
// minimised windows
// in rows along its bottom edge. Plain rectangles, so that the layouts are
// checked without a display.
#pragma once

#include "platform/portable_types.h"

#include <vector>

namespace qel::host {

struct AreaRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const AreaRect&) const = default;
};

enum class TileDirection {
    // Windows one above the other, wide and low.
    Horizontal,
    // Windows side by side, narrow and tall.
    Vertical,
};

// `count` tiles that together cover `area` exactly. Up to three windows
// share one column (Horizontal) or row (Vertical); more make a grid whose
// last lines take one window more when the count does not divide.
QEL_EXPORT std::vector<AreaRect> tileWindows(const AreaRect& area, int count, TileDirection direction);

// `count` windows of one size, each `step` lower and to the right of the one
// before, so that every title bar shows. The windows shrink with the count
// down to half the area; after that the diagonal starts again at the
// top-left corner.
QEL_EXPORT std::vector<AreaRect> cascadeWindows(const AreaRect& area, int count, int step);

// The places of `count` minimised windows of `iconWidth` x `iconHeight`:
// from the bottom-left corner to the right, a new row above when one is full.
QEL_EXPORT std::vector<AreaRect> arrangeIcons(const AreaRect& area, int count, int iconWidth, int iconHeight);

}  // namespace qel::host
