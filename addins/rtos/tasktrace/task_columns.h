// The columns of the task trace and task analysis views: widths in
// characters (what the profile keeps), pixel edges laid out from x = 0 with
// the last column reaching the client's right edge, and the drag of a
// column's right border in the header row.
#pragma once

#include "addins/rtos/views/view_column.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace qel::rtos {

using TaskColumn = ViewColumn;

class TaskColumns {
public:
    explicit TaskColumns(std::vector<int> widths);

    std::size_t size() const { return columns_.size(); }
    const TaskColumn& operator[](std::size_t i) const { return columns_[i]; }
    // A width from the profile: 0 to 1000 characters, else ignored.
    void setWidth(std::size_t i, int characters);

    // Pixel widths from the character widths, the visible columns one after
    // the other from x = 0; the last ends at the client's right edge.
    void layOut(int charWidth, int clientWidth);

    // The visible column whose right edge is under 2 pixels from x.
    std::optional<std::size_t> borderAt(int x) const;
    bool beginDrag(int x);
    bool dragging() const { return dragged_.has_value(); }
    // The line stays at least 3 pixels right of the column's left edge and 3
    // pixels inside the client.
    int dragTo(int x);
    int dragX() const;
    // The column's right edge follows the line, its width in characters is
    // (right - left) / character width, truncated; laid out again.
    void endDrag();

private:
    std::vector<TaskColumn> columns_;
    std::optional<std::size_t> dragged_;
    int charWidth_ = 0;
    int clientWidth_ = 0;
};

}  // namespace qel::rtos
