// The geometry of a panel's canvas: grid snapping, keeping an item inside
// the visible part of the canvas, the tracker's hit codes and cursors, the
// cascade of repeated pastes, arrow-key moves and scrolling. All in canvas
// pixels; nothing here knows a toolkit.
#pragma once

#include <optional>

namespace qel::guiio {

// The canvas is this many pixels wide and high.
inline constexpr int kCanvasSize = 3000;
// Scroll step of a line, in pixels.
inline constexpr int kLineStep = 10;
// The tracker's resize handles, outside the item's rectangle.
inline constexpr int kHandleSize = 6;

struct PanelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PanelRect&) const = default;
    // Edges count as inside.
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    PanelRect grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
    PanelRect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    PanelRect normalised() const;
};

struct GridStep {
    int x = 10;
    int y = 10;
};

// Rounds down to a multiple of step (towards minus infinity).
int floorTo(int value, int step);

// At least one grid step wide and high, every edge on a grid line.
PanelRect snap(PanelRect rect, GridStep grid);

// Keeps the rectangle inside the visible rectangle and the canvas. width
// and height are the item's before the operation; when moving the opposite
// edge follows, when resizing it stays.
PanelRect clamp(PanelRect rect, int width, int height, PanelRect visible, GridStep grid, bool resizing);

// The tracker's hit codes: handles at the corners (0 top-left, 1 top-right,
// 2 bottom-right, 3 bottom-left) and edge middles (4 top, 5 right, 6 bottom,
// 7 left), 8 inside, -1 nowhere.
enum HitCode : int {
    kHitNothing = -1,
    kHitTopLeft = 0,
    kHitTopRight = 1,
    kHitBottomRight = 2,
    kHitBottomLeft = 3,
    kHitTop = 4,
    kHitRight = 5,
    kHitBottom = 6,
    kHitLeft = 7,
    kHitMiddle = 8,
};
int hitTest(PanelRect rect, int x, int y);

enum class PanelCursor { Arrow, SizeAll, SizeNS, SizeWE, SizeNWSE, SizeNESW, Cross };
PanelCursor cursorForHit(int hitCode);

// Where the next paste goes: the buffer moved one step down and right, or
// as far as the canvas lets it; and whether the view scrolls one line down
// or right first.
struct PasteStep {
    PanelRect rect;
    bool scrollDown = false;
    bool scrollRight = false;
};
PasteStep cascadePaste(PanelRect buffer, PanelRect visible, GridStep grid);

enum class ArrowKey { Left, Right, Up, Down };
// An arrow key's move of one grid step; empty when it would leave the
// canvas. scrollLine says the view scrolls one line in the move's direction
// before the rectangle is snapped and clamped.
struct ArrowMove {
    PanelRect rect;
    bool scrollLine = false;
};
std::optional<ArrowMove> moveByArrow(PanelRect rect, ArrowKey key, PanelRect visible, GridStep grid);

// The scroll position that brings an item near an edge into view; the
// position unchanged on an axis where it is well inside.
struct ScrollPosition {
    int x = 0;
    int y = 0;
    bool operator==(const ScrollPosition&) const = default;
};
ScrollPosition scrollIntoView(PanelRect item, PanelRect visible, ScrollPosition now, int clientWidth,
                              int clientHeight, GridStep grid);

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Track, Other };
// The new position on one axis: p the position, client the client's extent.
int scrollTo(ScrollCode code, int position, int client, int trackPosition = 0);

}  // namespace qel::guiio
