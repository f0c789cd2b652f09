#include "host/frame/mainframe/window_arrangement.h"

#include <algorithm>
#include <cmath>

namespace qel::host {

namespace {

// Up to this many windows stay in one line before the tiles become a grid.
constexpr int kSingleLine = 3;

// The tiles as columns of windows stacked one above the other.
std::vector<AreaRect> stackedColumns(const AreaRect& area, int count) {
    const int columns = count <= kSingleLine ? 1 : static_cast<int>(std::sqrt(static_cast<double>(count)));
    const int perColumn = count / columns;
    const int longer = count % columns;
    std::vector<AreaRect> tiles;
    tiles.reserve(static_cast<std::size_t>(count));
    for (int column = 0; column < columns; ++column) {
        // The last columns take the windows left over.
        const int rows = perColumn + (column >= columns - longer ? 1 : 0);
        const int left = area.x + area.width * column / columns;
        const int right = area.x + area.width * (column + 1) / columns;
        for (int row = 0; row < rows; ++row) {
            const int top = area.y + area.height * row / rows;
            const int bottom = area.y + area.height * (row + 1) / rows;
            tiles.push_back({left, top, right - left, bottom - top});
        }
    }
    return tiles;
}

}  // namespace

std::vector<AreaRect> tileWindows(const AreaRect& area, int count, TileDirection direction) {
    if (count <= 0 || area.width <= 0 || area.height <= 0) return {};
    if (direction == TileDirection::Horizontal) return stackedColumns(area, count);
    // Side by side is the stacked layout with the axes swapped.
    std::vector<AreaRect> tiles =
        stackedColumns({area.y, area.x, area.height, area.width}, count);
    for (AreaRect& tile : tiles) tile = {tile.y, tile.x, tile.height, tile.width};
    return tiles;
}

std::vector<AreaRect> cascadeWindows(const AreaRect& area, int count, int step) {
    std::vector<AreaRect> places;
    if (count <= 0 || area.width <= 0 || area.height <= 0) return places;
    step = std::max(step, 1);
    const int offset = (count - 1) * step;
    const int width = std::max(area.width - offset, area.width / 2);
    const int height = std::max(area.height - offset, area.height / 2);
    // How many windows one diagonal holds before the cascade starts again.
    const int perRun = std::min((area.width - width) / step, (area.height - height) / step) + 1;
    places.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int shift = (i % perRun) * step;
        places.push_back({area.x + shift, area.y + shift, width, height});
    }
    return places;
}

std::vector<AreaRect> arrangeIcons(const AreaRect& area, int count, int iconWidth, int iconHeight) {
    std::vector<AreaRect> places;
    if (count <= 0 || iconWidth <= 0 || iconHeight <= 0) return places;
    // A row holds at least one icon, however narrow the area.
    const int perRow = std::max(1, area.width / iconWidth);
    places.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        places.push_back({area.x + column * iconWidth, area.y + area.height - (row + 1) * iconHeight, iconWidth,
                          iconHeight});
    }
    return places;
}

}  // namespace qel::host
