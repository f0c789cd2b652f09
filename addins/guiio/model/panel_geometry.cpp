/*
 * Computes rectangles, hit codes and scroll positions from plain integers, shares no state and
 * leaves applying the results to the caller. snap, clamp and the arrow-key scroll test all round
 * through floorTo. clamp and scrollIntoView run a one-axis helper twice, once for x and once for
 * y, so a change to a helper affects both directions. PanelModel::nextPaste feeds each
 * cascadePaste result back in as the next buffer, which makes repeated pastes walk across the
 * canvas.
 */
#include "addins/guiio/model/panel_geometry.h"

#include <algorithm>

namespace qel::guiio {

PanelRect PanelRect::normalised() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

int floorTo(int value, int step) {
    // Without a positive step there is no grid, and a step of 0 must not reach the modulo.
    if (step <= 0) return value;
    const int remainder = value % step;
    // A C++ remainder takes the sign of the value, so a negative one needs a further step down: -7
    // with step 10 gives -7 + 7 - 10 = -10.
    return remainder < 0 ? value - remainder - step : value - remainder;
}

PanelRect snap(PanelRect rect, GridStep grid) {
    // Widening must come before rounding. With step 10, edges 13 and 18 become 13 and 23, then 10
    // and 20; rounding alone would give 10 and 10, an empty width.
    if (rect.right <= rect.left + grid.x) rect.right = rect.left + grid.x;
    if (rect.bottom <= rect.top + grid.y) rect.bottom = rect.top + grid.y;
    return {floorTo(rect.left, grid.x), floorTo(rect.top, grid.y), floorTo(rect.right, grid.x),
            floorTo(rect.bottom, grid.y)};
}

namespace {

// One axis of clamp: low and high edges, the extent kept while moving.
void clampAxis(int& low, int& high, int extent, int visibleLow, int visibleHigh, int step, bool resizing) {
    // The tests run in order and later ones override earlier ones, so when a moved item is too
    // large for the view the high edge decides. With step 10 and visibleLow 0, a low of 5 becomes
    // 10, which keeps one step of margin.
    if (low - step < visibleLow) {
        low = floorTo(visibleLow + step, step);
        if (!resizing) high = low + extent;
    }
    if (low + 2 * step > visibleHigh) {
        low = floorTo(visibleHigh - 2 * step, step);
        if (!resizing) high = low + extent;
    }
    // The limit is the visible edge, or the canvas once the view reaches past it. With step 10,
    // visibleHigh 405 brings a high of 430 to 400, while visibleHigh 3200 brings 2995 to 2990.
    if (visibleHigh <= kCanvasSize) {
        if (high + step > visibleHigh) {
            high = floorTo(visibleHigh, step);
            if (!resizing) low = high - extent;
        }
    } else if (high + step > kCanvasSize) {
        high = floorTo(kCanvasSize - step, step);
        if (!resizing) low = high - extent;
    }
}

}  // namespace

PanelRect clamp(PanelRect rect, int width, int height, PanelRect visible, GridStep grid, bool resizing) {
    clampAxis(rect.left, rect.right, width, visible.left, visible.right, grid.x, resizing);
    clampAxis(rect.top, rect.bottom, height, visible.top, visible.bottom, grid.y, resizing);
    return rect;
}

int hitTest(PanelRect rect, int x, int y) {
    const PanelRect r = rect.normalised();
    const int h = kHandleSize;
    const auto in = [x, y](int left, int top, int right, int bottom) {
        // Right and bottom are exclusive, unlike in PanelRect::holds, so a handle and the body
        // beside it never claim the same pixel.
        return x >= left && x < right && y >= top && y < bottom;
    };
    const int midX = (r.left + r.right) / 2;
    const int midY = (r.top + r.bottom) / 2;
    // Handles sit outside the rectangle, on its corners and edge middles.
    if (in(r.left - h, r.top - h, r.left, r.top)) return kHitTopLeft;
    if (in(r.right, r.top - h, r.right + h, r.top)) return kHitTopRight;
    if (in(r.right, r.bottom, r.right + h, r.bottom + h)) return kHitBottomRight;
    if (in(r.left - h, r.bottom, r.left, r.bottom + h)) return kHitBottomLeft;
    // Edge middles come after the corners because on an item narrower than a handle the two
    // overlap, and the corner then wins.
    if (in(midX - h / 2, r.top - h, midX - h / 2 + h, r.top)) return kHitTop;
    if (in(r.right, midY - h / 2, r.right + h, midY - h / 2 + h)) return kHitRight;
    if (in(midX - h / 2, r.bottom, midX - h / 2 + h, r.bottom + h)) return kHitBottom;
    if (in(r.left - h, midY - h / 2, r.left, midY - h / 2 + h)) return kHitLeft;
    if (in(r.left, r.top, r.right, r.bottom)) return kHitMiddle;
    return kHitNothing;
}

PanelCursor cursorForHit(int hitCode) {
    switch (hitCode) {
    case kHitTopLeft:
    case kHitBottomRight: return PanelCursor::SizeNWSE;
    case kHitTopRight:
    case kHitBottomLeft: return PanelCursor::SizeNESW;
    case kHitTop:
    case kHitBottom: return PanelCursor::SizeNS;
    case kHitRight:
    case kHitLeft: return PanelCursor::SizeWE;
    default: return PanelCursor::Arrow;
    }
}

PasteStep cascadePaste(PanelRect buffer, PanelRect visible, GridStep grid) {
    // Strictly below the canvas size: with a step of 10, a bottom of 2989 can still go down and
    // 2990 cannot.
    const bool down = buffer.bottom + grid.y < kCanvasSize;
    const bool right = buffer.right + grid.x < kCanvasSize;
    PasteStep step;
    if (down && right) {
        step.scrollDown = buffer.bottom + grid.y >= visible.bottom;
        step.scrollRight = buffer.right + grid.x >= visible.right;
        step.rect = buffer.moved(grid.x, grid.y);
    } else if (down) {
        step.rect = buffer.moved(0, grid.y);
    } else if (right) {
        step.rect = buffer.moved(grid.x, 0);
    } else {
        // At the far corner the buffer steps back up and left, so the next paste has room to go
        // down and right again.
        step.rect = buffer.moved(-grid.x, -grid.y);
    }
    return step;
}

std::optional<ArrowMove> moveByArrow(PanelRect rect, ArrowKey key, PanelRect visible, GridStep grid) {
    ArrowMove move;
    switch (key) {
    case ArrowKey::Left:
        move.rect = rect.moved(-grid.x, 0);
        move.scrollLine = move.rect.left <= floorTo(visible.left, grid.x);
        break;
    case ArrowKey::Right:
        move.rect = rect.moved(grid.x, 0);
        move.scrollLine = move.rect.right >= floorTo(visible.right, grid.x);
        break;
    case ArrowKey::Up:
        move.rect = rect.moved(0, -grid.y);
        move.scrollLine = move.rect.top <= floorTo(visible.top, grid.y);
        break;
    case ArrowKey::Down:
        move.rect = rect.moved(0, grid.y);
        move.scrollLine = move.rect.bottom >= floorTo(visible.bottom, grid.y);
        break;
    }
    const PanelRect& r = move.rect;
    // Edges must stay within 1 to 2999. With step 10, a left edge at 10 would land on 0, so that
    // move is refused rather than shortened.
    if (r.left < 1 || r.top < 1 || r.right > kCanvasSize - 1 || r.bottom > kCanvasSize - 1) return std::nullopt;
    return move;
}

namespace {

int intoViewAxis(int low, int high, int visibleLow, int visibleHigh, int now, int client, int step) {
    // An item counts as well inside only with a full grid step between it and both visible edges.
    if (!(low < visibleLow + step || high > visibleHigh - step)) return now;
    int position = low - step;
    if (position < 1) position = 0;
    // Keeps the view from running past the canvas: low 2950, step 10 and client 400 ask for 2940
    // and get 2600. A client larger than the canvas gets 0.
    if (position + client > kCanvasSize) position = std::max(0, kCanvasSize - client);
    return position;
}

}  // namespace

ScrollPosition scrollIntoView(PanelRect item, PanelRect visible, ScrollPosition now, int clientWidth,
                              int clientHeight, GridStep grid) {
    return {intoViewAxis(item.left, item.right, visible.left, visible.right, now.x, clientWidth, grid.x),
            intoViewAxis(item.top, item.bottom, visible.top, visible.bottom, now.y, clientHeight, grid.y)};
}

int scrollTo(ScrollCode code, int position, int client, int trackPosition) {
    const int maximum = std::max(0, kCanvasSize - client);
    const int edge = position + client;
    switch (code) {
    case ScrollCode::LineUp: return std::max(0, position - kLineStep);
    // A step that would overshoot lands on the maximum instead: position 2595 with client 400 goes
    // to 2600, not 2605.
    case ScrollCode::LineDown: return edge + kLineStep <= kCanvasSize ? position + kLineStep : maximum;
    case ScrollCode::PageUp: return std::max(0, position - client);
    case ScrollCode::PageDown: return edge + client <= kCanvasSize ? position + client : maximum;
    case ScrollCode::Top: return 0;
    case ScrollCode::Bottom: return maximum;
    case ScrollCode::Track: return std::min(trackPosition, maximum);
    case ScrollCode::Other: return position;
    }
    return position;
}

}  // namespace qel::guiio
