// The ASM watch window's cursor, keys, scrolling and drag and drop.
#include "host/datawin/asmwatch/asm_watch_model.h"

#include "platform/ui/ui_services.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qel::host {

// The greatest top_ that still fills the window: 20 rows with 8 visible give 12, and a list
// shorter than the window gives 0 instead of a negative range.
int AsmWatchModel::verticalRange() const { return std::max(0, rowCount() - visible_); }

// One character of the column is not counted as usable, so 40 characters of data in a column of 33
// give a range of 40 - 32 = 8.
int AsmWatchModel::horizontalRange() const { return std::max(0, dataWidth_ - (dataChars_ - 1)); }

// Limits the three positions independently: it does not pull the cursor into the visible rows.
// std::clamp needs its lower bound not above its upper one, so rowCount() must be at least 1 here.
void AsmWatchModel::clampView() {
    top_ = std::clamp(top_, 0, verticalRange());
    cursor_ = std::clamp(cursor_, 0, rowCount() - 1);
    dataOffset_ = std::clamp(dataOffset_, 0, horizontalRange());
}

void AsmWatchModel::setVisibleRows(int rows) {
    visible_ = std::max(rows, 0);
    // A shrinking window pulls the cursor up to its last visible row instead of scrolling: top_ 5
    // and cursor_ 14 with 6 rows left give cursor_ 10. With no visible row the formula would give
    // top_ - 1, hence the check.
    if (visible_ > 0 && cursor_ > top_ + visible_ - 1) cursor_ = top_ + visible_ - 1;
    clampView();
    repaintRows();
    rangesChanged();
}

void AsmWatchModel::setDataColumnChars(int characters) {
    dataChars_ = std::max(characters, 0);
    clampView();
    rangesChanged();
}

// Moves the cursor along with the view, so it keeps its place on the screen. Like the other step
// methods it only changes the numbers; scrollVertical clamps and repaints afterwards.
void AsmWatchModel::lineUp() {
    if (top_ <= 0) return;
    --top_;
    --cursor_;
}

void AsmWatchModel::lineDown() {
    if (top_ + visible_ >= rowCount()) return;
    ++top_;
    ++cursor_;
}

void AsmWatchModel::pageUp() {
    // A full page is taken only when more than a page lies above. With 8 visible rows and top_ 8
    // the else branch runs, and the cursor goes to row 0 too.
    if (visible_ < top_) {
        top_ -= visible_;
        cursor_ -= visible_;
    } else {
        top_ = 0;
        cursor_ = 0;
    }
}

void AsmWatchModel::pageDown() {
    if (top_ + visible_ >= rowCount()) return;
    // With 30 rows, 8 visible and top_ 12, 12 + 16 fits and top_ becomes 20. From 20, 36 does not
    // fit, so toBottom sets top_ 22 and cursor_ 29.
    if (top_ + 2 * visible_ <= rowCount()) {
        top_ += visible_;
        cursor_ += visible_;
    } else {
        toBottom();
    }
}

void AsmWatchModel::toBottom() {
    top_ = verticalRange();
    // Overshoots when the list is shorter than the window: 3 rows with 8 visible give 7, which
    // clampView in scrollVertical brings back to 2.
    cursor_ = top_ + visible_ - 1;
}

void AsmWatchModel::toTop() {
    top_ = 0;
    cursor_ = 0;
}

void AsmWatchModel::scrollVertical(Scroll how, int thumb) {
    switch (how) {
    case Scroll::LineUp: lineUp(); break;
    case Scroll::LineDown: lineDown(); break;
    case Scroll::PageUp: pageUp(); break;
    case Scroll::PageDown: pageDown(); break;
    case Scroll::Top: toTop(); break;
    case Scroll::Bottom: toBottom(); break;
    case Scroll::Thumb:
        // The thumb position is taken unchecked and limited by clampView: with 30 rows and 8
        // visible, a thumb of 25 ends as top_ 22 and cursor_ 25.
        top_ = thumb;
        cursor_ = thumb;
        break;
    }
    clampView();
    repaintRows();
    rangesChanged();
}

void AsmWatchModel::scrollHorizontal(Scroll how, int thumb) {
    // At least 1, so that a page step still moves in a column of one character or none.
    const int page = std::max(dataChars_ - 1, 1);
    switch (how) {
    case Scroll::LineUp: --dataOffset_; break;
    case Scroll::LineDown: ++dataOffset_; break;
    case Scroll::PageUp: dataOffset_ -= page; break;
    case Scroll::PageDown: dataOffset_ += page; break;
    case Scroll::Top: dataOffset_ = 0; break;
    case Scroll::Bottom: dataOffset_ = horizontalRange(); break;
    case Scroll::Thumb: dataOffset_ = thumb; break;
    }
    // Brings back steps that ran past either end, which is why the cases above check no bounds.
    clampView();
    if (repaints_.rows) repaints_.rows();
    rangesChanged();
}

void AsmWatchModel::key(Key key) {
    if (visible_ < 1) return;
    switch (key) {
    case Key::Return: SetEntryValue(); return;
    case Key::Delete: DeleteEntry(); return;
    case Key::PageUp:
        if (top_ != 0) scrollVertical(Scroll::PageUp);
        return;
    case Key::PageDown:
        if (top_ + visible_ < rowCount()) scrollVertical(Scroll::PageDown);
        return;
    case Key::End: scrollVertical(Scroll::Bottom); return;
    case Key::Home: scrollVertical(Scroll::Top); return;
    case Key::Up:
        // The cursor first moves inside the window; only from the top visible row does the list
        // scroll, and lineUp then keeps the cursor on that row.
        if (cursor_ > top_) {
            --cursor_;
            repaintRows();
        } else if (top_ > 0) {
            scrollVertical(Scroll::LineUp);
        }
        return;
    case Key::Down:
        if (cursor_ >= rowCount() - 1) return;
        if (cursor_ < top_ + visible_ - 1) {
            ++cursor_;
            repaintRows();
        } else if (top_ + visible_ < rowCount()) {
            scrollVertical(Scroll::LineDown);
        }
        return;
    }
}

void AsmWatchModel::pressRow(int index) {
    // The index counts from the top visible row, and a negative one is taken as that row.
    const int row = top_ + std::max(index, 0);
    if (row >= rowCount() - 1)
        cursor_ = rowCount() - 1;
    else
        cursor_ = std::min(row, top_ + std::max(visible_, 1) - 1);
    repaintRows();
}

// Unlike pressRow, takes an index straight into rows_. The row is copied before the address cell
// is checked, so even a refused offer replaces dragCopy_.
AsmWatchModel::DragOffer AsmWatchModel::startDrag(int index, bool inAddressCell) {
    DragOffer offer;
    if (!isEntry(index)) return offer;
    dragCopy_ = rows_[std::size_t(index)];
    const AsmWatchRow& row = dragCopy_;
    if (inAddressCell) {
        if (row.point.isBit() || !row.value.addressValid) return offer;
        offer.kind = DragOffer::Kind::Address;
        offer.start = row.value.address;
        // The end is inclusive: address 0x100 with a width of 4 gives 0x103, and a width of 0
        // counts as 1.
        offer.end = row.value.address + static_cast<std::uint32_t>(std::max(row.value.unitWidth, 1)) - 1;
        return offer;
    }
    offer.kind = DragOffer::Kind::Text;
    offer.text = row.point.shownExpression();
    return offer;
}

// Inserts an empty byte entry as a placeholder and then overwrites it with the whole dragged row,
// so size, radix and last value come along. The copy from startDrag must still be in dragCopy_.
bool AsmWatchModel::dropMove(int index) {
    cursor_ = std::clamp(index, 0, rowCount() - 1);
    if (!InsertMemWatch({}, WatchSizeCode::Byte, WatchRadix::Hex)) return false;
    rows_[std::size_t(cursor_)] = dragCopy_;
    repaintRows();
    return true;
}

// Expects the cursor on the copy dropMove inserted, and the source's row number from before the
// drop. Moving row 5 to 2 deletes row 6 and leaves the cursor on 2; moving row 2 to 5 deletes row
// 2, so the copy slides to 4.
void AsmWatchModel::finishMoveWithin(int sourceRow) {
    const int saved = cursor_;
    // The drop inserted the copy before a source row at or after it.
    const int source = sourceRow >= saved ? sourceRow + 1 : sourceRow;
    if (!isEntry(source)) return;
    cursor_ = source;
    DeleteEntry();
    cursor_ = std::clamp(source < saved ? saved - 1 : saved, 0, rowCount() - 1);
    repaintRows();
}

bool AsmWatchModel::dropAddress(int index, std::uint32_t kind, std::uint32_t start, std::uint32_t end) {
    // Bit 0 of the kind says that the end counts; without it the drop is one byte. In 64 bits an
    // end before the start gives a width below 1, and the full 32-bit range does not wrap to 0.
    const std::int64_t width = (kind & 1u) ? std::int64_t{end} - std::int64_t{start} + 1 : 1;
    if (width < 1 || width > 4) return false;
    WatchSizeCode size = WatchSizeCode::Byte;
    if (width > 1) {
        // Three bytes are widened to a four-byte unit.
        const std::int32_t wanted = width == 2 ? 2 : 4;
        // When several units of the target have the wanted width, the first in this order is
        // taken.
        constexpr std::array kLargest{WatchSizeCode::Lword, WatchSizeCode::Dword, WatchSizeCode::Word,
                                      WatchSizeCode::Hword};
        const auto found = std::find_if(kLargest.begin(), kLargest.end(),
                                        [&](WatchSizeCode code) { return target_.unitWidth(code) == wanted; });
        if (found == kLargest.end()) return false;
        size = *found;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%x", start);
    // Moved only after the width was accepted, so a refused range leaves the cursor where it was.
    cursor_ = std::clamp(index, 0, rowCount() - 1);
    return InsertMemWatch(text, size, WatchRadix::Hex);
}

void AsmWatchModel::dropText(int index, const std::string& text, bool shift) {
    cursor_ = std::clamp(index, 0, rowCount() - 1);
    repaintRows();
    if (shift)
        AddBitAsmWatch(text);
    else
        AddAsmWatch(text);
}

}  // namespace qel::host
