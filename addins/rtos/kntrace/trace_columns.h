// The text columns left of a trace chart and the chart column itself: their
// widths in characters (what the profile keeps), their pixel edges, and the
// drag of a column's right border in the header row.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qel::rtos {

struct TraceColumn {
    int visible = 1;
    int widthChars = 0;
    int left = 0;
    int right = 0;
    int widthPixels = 0;
};

class TraceColumns {
public:
    static constexpr std::size_t kCount = 5;
    static constexpr std::size_t kChart = 4;
    static constexpr std::size_t kName = 3;

    // "VEC" 5, "table" 8, "ID" 5, "(name)" 12 characters, the chart 0.
    TraceColumns();

    const TraceColumn& operator[](std::size_t i) const { return columns_[i]; }
    static std::string_view label(std::size_t i);

    // Pixel widths from the character widths, the visible columns laid out
    // from x = 0 one after the other; the chart reaches the client's right
    // edge.
    void layOut(int averageCharWidth, int clientWidth);
    int chartLeft() const { return columns_[kChart].left; }

    // The profile's "%d,%d,%d,%d,%d": the widths in column order. A value
    // with fewer numbers sets the leading columns; reading stops at the
    // first text that is not a width (0 to 1000 characters).
    void readProfile(std::string_view text);
    std::string profileText() const;

    // The visible column whose right border lies under x (under 2 pixels
    // away), the chart's included.
    std::optional<std::size_t> borderAt(int x) const;
    // A border drag: starts only on one of the four text columns; the line
    // stays at least 3 pixels right of the column's left edge and 3 left of
    // the client's right edge.
    bool beginDrag(int x);
    bool dragging() const { return dragged_.has_value(); }
    int dragTo(int x);
    int dragX() const { return dragX_; }
    // Ends the drag at the line: the column's right edge, pixel width and
    // width in characters (truncated) follow it; the columns are laid out
    // again.
    void endDrag(int averageCharWidth);

private:
    std::array<TraceColumn, kCount> columns_{};
    std::optional<std::size_t> dragged_;
    int dragX_ = 0;
    int clientWidth_ = 0;
};

}  // namespace qel::rtos
