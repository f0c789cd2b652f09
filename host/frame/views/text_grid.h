// Where the characters of a scrolled text cell stand. Every column is one
// advance of the font wide, the real advance with its fraction (a font
// rarely advances a whole number of pixels), so that the column a click or
// a highlight counts is the column the character was drawn in. Columns count
// the bytes of the line as the file holds it: a character of several bytes
// takes as many columns and a byte that does not decode takes one
// (`text_cells.h`).
#pragma once

#include <cmath>

namespace qel::host {

struct TextGrid {
    double advance = 8;
    // The cell's left edge, in pixels.
    int left = 0;
    // The column drawn at the left edge: the horizontal scroll position.
    int first = 0;

    double xOf(int column) const { return left + (column - first) * advance; }
    // The column under x; a point left of the cell counts toward the first
    // column, as a whole division does.
    int columnAt(int x) const { return first + int(std::trunc((x - left) / advance)); }
};

}  // namespace qel::host
