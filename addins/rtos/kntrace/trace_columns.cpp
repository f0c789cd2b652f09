/*
 * Turns column widths in characters into pixel edges for a trace view and back again when a border
 * is dragged. Widths come from the constructor or the profile, and layOut derives the edges that
 * hit testing and dragging then read. It must therefore run before borderAt or beginDrag, and
 * again after readProfile.
 */
#include "addins/rtos/kntrace/trace_columns.h"
#include "addins/rtos/views/view_column.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace qel::rtos {

TraceColumns::TraceColumns() {
    const std::array<int, kCount> widths{5, 8, 5, 12, 0};
    for (std::size_t i = 0; i < kCount; ++i) columns_[i].widthChars = widths[i];
}

std::string_view TraceColumns::label(std::size_t i) {
    static constexpr std::array<std::string_view, kCount> labels{"VEC", "table", "ID", "(name)", ""};
    return i < kCount ? labels[i] : std::string_view{};
}

void TraceColumns::layOut(int averageCharWidth, int clientWidth) {
    clientWidth_ = clientWidth;
    int x = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        TraceColumn& c = columns_[i];
        c.widthPixels = c.widthChars * averageCharWidth;
        // A hidden column gets a new pixel width but keeps its old edges and takes no room. With
        // all visible and 8-pixel characters, the default widths put the chart's left edge at 40 +
        // 64 + 40 + 96 = 240.
        if (!c.visible) continue;
        c.left = x;
        c.right = x + c.widthPixels;
        x = c.right;
    }
    columns_[kChart].right = clientWidth;
}

void TraceColumns::readProfile(std::string_view text) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (i > 0) {
            // A blank before a comma also ends the reading, while blanks after one are skipped.
            if (at >= text.size() || text[at] != ',') return;
            ++at;
        }
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        int value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
        if (error != std::errc{} || !settings::withinRange(value, kStoredColumnChars)) return;
        columns_[i].widthChars = value;
        at = static_cast<std::size_t>(end - text.data());
    }
}

std::string TraceColumns::profileText() const {
    std::string text;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(columns_[i].widthChars);
    }
    return text;
}

std::optional<std::size_t> TraceColumns::borderAt(int x) const {
    for (std::size_t i = 0; i < kCount; ++i)
        if (columns_[i].visible && std::abs(columns_[i].right - x) < 2) return i;
    return std::nullopt;
}

bool TraceColumns::beginDrag(int x) {
    const auto border = borderAt(x);
    if (!border || *border == kChart) return false;
    dragged_ = border;
    dragX_ = x;
    return true;
}

int TraceColumns::dragTo(int x) {
    if (!dragged_) return dragX_;
    const int lowest = columns_[*dragged_].left + 3;
    const int highest = clientWidth_ - 3;
    // The lower limit is applied last, so it wins when the client area is too narrow for both.
    dragX_ = std::max(lowest, std::min(x, highest));
    return dragX_;
}

void TraceColumns::endDrag(int averageCharWidth) {
    if (!dragged_) return;
    TraceColumn& c = columns_[*dragged_];
    c.right = dragX_;
    c.widthPixels = c.right - c.left;
    c.widthChars = averageCharWidth > 0 ? c.widthPixels / averageCharWidth : 0;
    dragged_.reset();
    // The new layout snaps the border to whole characters: 47 pixels at 8 each give 5 characters,
    // so 40 pixels.
    layOut(averageCharWidth, clientWidth_);
}

}  // namespace qel::rtos
