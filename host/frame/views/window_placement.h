// The saved places of a data window: the full placement kept per open window
// for the next start, and the size and position kept per window kind. Saved
// texts are parsed strictly; anything but the exact number of decimal
// integers leaves the window at its default place, as a missing value does.
#pragma once

#include "platform/portable_types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

// Show commands a placement carries.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;
inline constexpr int kShowMinimize = 6;
// Flag: a minimised window comes back to its minimised position.
inline constexpr int kPlacementSetMinPosition = 1;

struct WindowPlacement {
    int length = 44;
    int flags = 0;
    int showCommand = kShowNormal;
    int minX = -1, minY = -1;
    int maxX = -1, maxY = -1;
    Rect normal;
    int showToolBar = 1;

    bool minimized() const {
        return showCommand == kShowMinimized || showCommand == kShowMinimize;
    }
};

// "length,flags,show,minX,minY,maxX,maxY,left,right,top,bottom,toolbar";
// the normal rectangle is stored left, right, top, bottom.
std::optional<WindowPlacement> parsePlacement(std::string_view text);
std::string formatPlacement(const WindowPlacement& placement);

// Exactly `count` comma-separated decimal integers, nothing else.
std::optional<std::array<int, 2>> parseIntPair(std::string_view text);
std::optional<std::array<int, 3>> parseIntTriple(std::string_view text);

// Whether a window at (left, top) of the given size keeps at least a caption
// height of itself inside the area.
bool placeFitsArea(int left, int top, int width, int height, const Rect& area, int caption);

// Coordinates past any screen; a saved corner is kept within them, so that
// no edge computed from it overflows.
inline constexpr int kFarthestCoordinate = 1 << 20;

// A saved rectangle as a window takes it: width and height between 0 and
// the screen's (a window of a saved size past the screen would be laid out
// and painted whole), its corner within kFarthestCoordinate. The sizes are
// taken wide, as saved edges far apart differ by more than an int holds.
Rect limitToScreen(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height, int screenWidth,
                   int screenHeight);

}  // namespace qel::host
