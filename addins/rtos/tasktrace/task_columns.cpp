/*
 * Lays out a row of columns and handles the drag of one border. The width in characters is the
 * lasting value; layOut derives the pixel edges from it and has to run after setWidth for a change
 * to show. A drag goes from beginDrag through dragTo to endDrag, which turns pixels back into
 * characters.
 */
#include "addins/rtos/tasktrace/task_columns.h"

#include <algorithm>

namespace qel::rtos {

TaskColumns::TaskColumns(std::vector<int> widths) {
    for (const int w : widths) columns_.push_back(TaskColumn{1, w, 0, 0, 0, 0});
}

void TaskColumns::setWidth(std::size_t i, int characters) {
    if (i < columns_.size() && settings::withinRange(characters, kStoredColumnChars)) columns_[i].width = characters;
}

void TaskColumns::layOut(int charWidth, int clientWidth) {
    charWidth_ = std::max(charWidth, 0);
    clientWidth_ = std::max(clientWidth, 0);
    int x = 0;
    for (TaskColumn& c : columns_) {
        c.pixelWidth = c.width * charWidth_;
        // A hidden column takes no room and keeps its earlier edges.
        if (!c.visible) continue;
        c.left = x;
        c.right = x + c.pixelWidth;
        x = c.right;
    }
    if (!columns_.empty()) {
        TaskColumn& last = columns_.back();
        // In a client too narrow to reach the last column, its width becomes 0 rather than
        // negative.
        last.right = std::max(clientWidth_, last.left);
        last.pixelWidth = last.right - last.left;
    }
}

std::optional<std::size_t> TaskColumns::borderAt(int x) const {
    // Where borders coincide, as with a column of width 0, the leftmost is taken.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const TaskColumn& c = columns_[i];
        if (c.visible && nearBorder(c.right, x)) return i;
    }
    return std::nullopt;
}

bool TaskColumns::beginDrag(int x) {
    dragged_ = borderAt(x);
    if (!dragged_) return false;
    columns_[*dragged_].dragX = columns_[*dragged_].right;
    dragTo(x);
    return true;
}

int TaskColumns::dragTo(int x) {
    if (!dragged_) return 0;
    TaskColumn& c = columns_[*dragged_];
    c.dragX = borderDragX(x, c.left, clientWidth_);
    return c.dragX;
}

int TaskColumns::dragX() const { return dragged_ ? columns_[*dragged_].dragX : 0; }

void TaskColumns::endDrag() {
    if (!dragged_) return;
    TaskColumn& c = columns_[*dragged_];
    dragged_.reset();
    c.right = c.dragX;
    c.pixelWidth = c.right - c.left;
    // At 8 pixels a character, 45 pixels become 5 characters, and layOut then puts the border at
    // 40 pixels from the left edge, unless the column is the last.
    if (charWidth_ > 0) c.width = c.pixelWidth / charWidth_;
    layOut(charWidth_, clientWidth_);
}

}  // namespace qel::rtos
