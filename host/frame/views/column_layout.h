// The columns of a line-and-column view: laid out side by side from the
// left edge, the last visible one reaching the right edge, with cell
// rectangles by line, hit tests, and the limits of dragging a border.
#pragma once

#include "platform/portable_types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

struct CVqbColumn {
    int id = 0;
    bool visible = true;
    int left = 0;
    int width = 0;
    int track = 0;      // x of the border while it is dragged
    bool last = false;  // its cell reaches the client's right edge
    bool variable = true;
};

class ColumnLayout {
public:
    // The narrowest a column can be made.
    static constexpr int kMinWidth = 3;
    // How near a border (either side, exclusive) a press must be to hit it.
    static constexpr int kBorderSlop = 2;

    // Each returns 1, or 0 when no column has the id.
    int create(int id, int width, bool variable, bool visible);
    int remove(int id);
    int set(int id, int width, bool variable, bool visible);
    int setWidth(int id, int width);
    int setVariable(int id, bool variable);
    int show(int id, bool visible);
    // The visible flag of the first column with the id; 0 when none has it.
    int isDisp(int id) const;

    // The cell of the column in the line (line 0 is the header line);
    // empty for a hidden column, nothing when no column has the id.
    std::optional<Rect> cell(int id, int line, int lineHeight, int clientRight) const;
    // The id of the visible column whose cell holds the point.
    std::optional<int> columnAt(int x, int y, int lineHeight, int clientWidth,
                                int clientHeight) const;
    // The id of the column whose right border lies at x: visible, variable
    // and not the last visible one.
    std::optional<int> borderAt(int x) const;
    // Where a dragged border may go: at most the right edge (any x beyond
    // right - 2 becomes it), at least the column's left + 3.
    int clampBorder(int id, int x, int clientRight) const;
    // Ends a border drag at x.
    void finishBorderDrag(int id, int x, int clientRight);

    // Scales every width by the change of character width.
    void scaleWidths(int oldCharWidth, int newCharWidth);

    const std::vector<CVqbColumn>& columns() const { return columns_; }
    const CVqbColumn* find(int id) const;

private:
    CVqbColumn* findMutable(int id);
    void calc();
    static int storedWidth(int width) { return width < 4 ? kMinWidth : width; }

    std::vector<CVqbColumn> columns_;
    // The last column found: its id and index (-1, -1 when empty).
    mutable int cacheId_ = -1;
    mutable int cacheIndex_ = -1;
};

// What a view shows of a text scrolled `position` characters to the left:
// a single blank (which clears the cell) when the text is shorter.
std::string scrolledText(const std::string& text, int position);

// Where a header cell's text starts: 0 one blank's width in from the left,
// 1 centred, any other value one blank's width in from the right.
int headerTextX(unsigned alignment, int left, int right, int blankWidth, int textWidth);

}  // namespace qel::host
