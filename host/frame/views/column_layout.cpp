/*
 * Keeps a row of columns in order and answers which cell, column or border lies at a pixel
 * position. calc() derives each visible column's left edge and the last mark from order, width and
 * visibility, so the methods here that change one of these finish with it, and the geometry
 * queries rely on its results. Lookups by id go through find(), which remembers the latest hit.
 * The column marked last is stretched to the client's right edge.
 */
#include "host/frame/views/column_layout.h"

#include <algorithm>

namespace qel::host {

// A cached index counts only if it is in range and its column still has the id asked for. Even
// this const lookup writes the cache, so concurrent calls on one object share changing state. The
// returned pointer holds only until columns_ grows or shrinks.
const CVqbColumn* ColumnLayout::find(int id) const {
    if (cacheIndex_ >= 0 && std::size_t(cacheIndex_) < columns_.size() &&
        columns_[std::size_t(cacheIndex_)].id == id && cacheId_ == id)
        return &columns_[std::size_t(cacheIndex_)];
    cacheId_ = id;
    cacheIndex_ = -1;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].id == id) {
            cacheIndex_ = int(i);
            return &columns_[i];
        }
    }
    return nullptr;
}

CVqbColumn* ColumnLayout::findMutable(int id) {
    return const_cast<CVqbColumn*>(static_cast<const ColumnLayout*>(this)->find(id));
}

// Visible widths add up from the left: 50, a hidden 30, then 40 give left edges 0 and 50, and the
// hidden column keeps its old one. The backward search stops at index 1 and leaves the first
// column to the fallback.
void ColumnLayout::calc() {
    int sum = 0;
    for (CVqbColumn& column : columns_) {
        column.last = false;
        if (!column.visible) continue;
        column.left = sum;
        sum += column.width;
    }
    if (columns_.empty()) return;
    for (std::size_t i = columns_.size() - 1; i > 0; --i) {
        if (columns_[i].visible) {
            columns_[i].last = true;
            return;
        }
    }
    // Without a visible column behind it the first carries the mark, even
    // when it is hidden itself.
    columns_.front().last = true;
}

int ColumnLayout::create(int id, int width, bool variable, bool visible) {
    // Appending moves no earlier index, so the lookup cache can stay; remove() shifts indexes and
    // has to clear it.
    columns_.push_back(CVqbColumn{id, visible, 0, storedWidth(width), 0, false, variable});
    calc();
    return 1;
}

int ColumnLayout::remove(int id) {
    cacheId_ = cacheIndex_ = -1;
    const auto it = std::find_if(columns_.begin(), columns_.end(),
                                 [id](const CVqbColumn& c) { return c.id == id; });
    if (it == columns_.end()) return 0;
    columns_.erase(it);
    calc();
    return 1;
}

int ColumnLayout::set(int id, int width, bool variable, bool visible) {
    CVqbColumn* column = findMutable(id);
    if (!column) return 0;
    column->width = storedWidth(width);
    column->variable = variable;
    column->visible = visible;
    calc();
    return 1;
}

int ColumnLayout::setWidth(int id, int width) {
    CVqbColumn* column = findMutable(id);
    if (!column) return 0;
    column->width = storedWidth(width);
    calc();
    return 1;
}

int ColumnLayout::setVariable(int id, bool variable) {
    CVqbColumn* column = findMutable(id);
    if (!column) return 0;
    // No calc() is needed, since variable decides only whether borderAt() offers the border, not
    // where columns lie.
    column->variable = variable;
    return 1;
}

int ColumnLayout::show(int id, bool visible) {
    CVqbColumn* column = findMutable(id);
    if (!column) return 0;
    column->visible = visible;
    calc();
    return 1;
}

int ColumnLayout::isDisp(int id) const {
    const CVqbColumn* column = find(id);
    return column && column->visible ? 1 : 0;
}

std::optional<Rect> ColumnLayout::cell(int id, int line, int lineHeight, int clientRight) const {
    const CVqbColumn* column = find(id);
    if (!column) return std::nullopt;
    if (!column->visible) return Rect{};
    Rect rect;
    rect.top = line * lineHeight;
    rect.bottom = rect.top + lineHeight;
    rect.left = column->left;
    rect.right = column->last ? clientRight : column->left + column->width;
    return rect;
}

std::optional<int> ColumnLayout::columnAt(int x, int y, int lineHeight, int clientWidth,
                                          int clientHeight) const {
    // Refusing a line height of 0 here also protects the division below.
    if (x < 0 || y < 0 || x >= clientWidth || y >= clientHeight || lineHeight <= 0)
        return std::nullopt;
    const int line = y / lineHeight;
    for (const CVqbColumn& column : columns_) {
        if (!column.visible) continue;
        // The id comes from columns_ itself, so cell() finds it and the optional holds a value.
        const Rect r = *cell(column.id, line, lineHeight, clientWidth);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return column.id;
    }
    return std::nullopt;
}

std::optional<int> ColumnLayout::borderAt(int x) const {
    for (const CVqbColumn& column : columns_) {
        // Hidden and fixed columns have no border to drag, nor has the last one, whose right edge
        // is the client's.
        if (!column.visible || !column.variable || column.last) continue;
        const int right = column.left + column.width;
        if (x > right - kBorderSlop && x < right + kBorderSlop) return column.id;
    }
    return std::nullopt;
}

int ColumnLayout::clampBorder(int id, int x, int clientRight) const {
    const CVqbColumn* column = find(id);
    if (!column) return x;
    // A border close to the client edge snaps onto it: with clientRight 200, 199 becomes 200 and
    // 198 stays. The minimum width is applied afterwards, so it wins even if the border then lies
    // beyond the edge.
    if (x > clientRight - 2) x = clientRight;
    return std::max(x, column->left + kMinWidth);
}

void ColumnLayout::finishBorderDrag(int id, int x, int clientRight) {
    CVqbColumn* column = findMutable(id);
    if (!column) return;
    column->track = clampBorder(id, x, clientRight);
    // The border position becomes a width: left 50 and track 130 give 80.
    column->width = column->track - column->left;
    calc();
}

void ColumnLayout::scaleWidths(int oldCharWidth, int newCharWidth) {
    if (oldCharWidth <= 0) return;
    // Integer division drops the fraction, so scaling back may not restore a width: 50 from 7 to 8
    // gives 57, and 57 from 8 to 7 gives 49.
    for (CVqbColumn& column : columns_) column.width = column.width * newCharWidth / oldCharWidth;
    calc();
}

std::string scrolledText(const std::string& text, int position) {
    if (position < 0) position = 0;
    // substr() throws for a position beyond the end, so that case returns a blank. For "abc",
    // position 3 gives an empty string and 4 gives " ".
    if (text.size() < std::size_t(position)) return " ";
    return text.substr(std::size_t(position));
}

int headerTextX(unsigned alignment, int left, int right, int blankWidth, int textWidth) {
    switch (alignment) {
    case 0: return left + blankWidth;
    // Centring ignores blankWidth: left 10, right 110 and text width 40 give 40. Values other than
    // 0 and 1 align right.
    case 1: return (left + right - textWidth) / 2;
    default: return right - blankWidth - textWidth;
    }
}

}  // namespace qel::host
