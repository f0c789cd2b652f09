/*
 * Answers list box requests from an item list, a current selection, a caret and a top index. The
 * style fixes single or multiple selection for good, and that decides which state counts: curSel_
 * in single selection, the items' own selected flags and the caret in multiple selection, where
 * curSel_ stays -1. After an insertion or removal curSel_ is corrected so that it stays on its
 * item.
 */
#include "addins/macro/window/list_box_model.h"

#include "addins/macro/window/window_tables.h"

#include <algorithm>

namespace qel::macro::window {

ListBoxModel::ListBoxModel(std::uint32_t style)
    : multiple_((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0),
      tabStopsAllowed_((style & LBS_USETABSTOPS) != 0),
      list_((style & LBS_SORT) != 0) {}

void ListBoxModel::userSelect(const std::vector<std::int32_t>& selected, std::int32_t caret) {
    if (!multiple_) {
        // Only the first index counts, and one that the list does not hold clears the selection.
        // The caret argument is not used here.
        curSel_ = selected.empty() || !list_.holds(selected.front()) ? -1 : selected.front();
        return;
    }
    // The given indexes replace the whole selection: an item missing from them is deselected.
    for (std::int32_t i = 0; i < list_.count(); ++i)
        list_.at(i).selected = std::find(selected.begin(), selected.end(), i) != selected.end();
    if (list_.holds(caret)) caret_ = caret;
}

std::int32_t ListBoxModel::addString(const std::string& text) {
    const std::int32_t at = list_.add(text);
    // A sorted list may place the item before the selected one: with 2 selected and the new item
    // at 1, the selection becomes 3.
    curSel_ = afterInsert(curSel_, at);
    return at;
}

std::int32_t ListBoxModel::deleteString(std::int32_t index) {
    const std::int32_t left = list_.remove(index);
    // Leaves before the correction below, which would otherwise shift the selection for an item
    // never removed: index -1 would turn a selected 3 into 2.
    if (left == LB_ERR) return LB_ERR;
    curSel_ = afterRemove(curSel_, index);
    // Deleting from 5 items with the caret at 4 leaves it at 3. The inner max keeps the upper
    // bound at 0 once the list is empty.
    caret_ = std::clamp(caret_, 0, std::max(left - 1, 0));
    top_ = std::clamp(top_, 0, std::max(left - 1, 0));
    return left;
}

std::int32_t ListBoxModel::getCaretIndex() const {
    // Without a selection the answer is 0, not LB_ERR.
    if (!multiple_) return curSel_ >= 0 ? curSel_ : 0;
    return caret_;
}

std::int32_t ListBoxModel::getCurSel() const {
    if (!multiple_) return curSel_;
    // In multiple selection this is the caret's item, whether or not it is selected.
    return list_.count() > 0 ? caret_ : LB_ERR;
}

std::int32_t ListBoxModel::getSel(std::int32_t index) const {
    if (!list_.holds(index)) return LB_ERR;
    if (!multiple_) return index == curSel_ ? 1 : 0;
    return list_.at(index).selected ? 1 : 0;
}

std::int32_t ListBoxModel::getSelCount() const {
    if (!multiple_) return LB_ERR;
    return std::int32_t(std::count_if(list_.items().begin(), list_.items().end(), [](const ListItem& i) { return i.selected; }));
}

std::vector<std::int32_t> ListBoxModel::getSelItems(std::size_t maximum) const {
    std::vector<std::int32_t> out;
    if (!multiple_) return out;
    for (std::int32_t i = 0; i < list_.count() && out.size() < maximum; ++i)
        if (list_.at(i).selected) out.push_back(i);
    return out;
}

std::int32_t ListBoxModel::getText(std::int32_t index, std::string& text) const {
    if (!list_.holds(index)) return LB_ERR;
    text = list_.at(index).text;
    return std::int32_t(text.size());
}

std::int32_t ListBoxModel::insertString(std::int32_t index, const std::string& text) {
    const std::int32_t at = list_.insert(index, text);
    // Uses the index that insert settled on, since the one asked for may be -1 for the end.
    if (at != LB_ERR) curSel_ = afterInsert(curSel_, at);
    return at;
}

std::int32_t ListBoxModel::resetContent() {
    list_.clear();
    curSel_ = -1;
    // Item height, column width, extent and tab stops outlive the items.
    caret_ = top_ = 0;
    return LB_OKAY;
}

std::int32_t ListBoxModel::selectString(std::int32_t start, const std::string& text) {
    if (multiple_) return LB_ERR;
    const std::int32_t found = list_.find(start, text, false);
    // A miss leaves the earlier selection in place.
    if (found != LB_ERR) curSel_ = found;
    return found;
}

std::int32_t ListBoxModel::selItemRange(bool select, std::int32_t first, std::int32_t last) {
    if (!multiple_) return LB_ERR;
    // A reversed range is accepted: 5 to 2 selects the same items as 2 to 5. The loop then clips
    // it to the items held.
    if (first > last) std::swap(first, last);
    for (std::int32_t i = std::max(first, 0); i <= last && i < list_.count(); ++i) list_.at(i).selected = select;
    return LB_OKAY;
}

std::int32_t ListBoxModel::setCaretIndex(std::int32_t index) {
    if (!list_.holds(index)) return LB_ERR;
    caret_ = index;
    // In single selection the caret is answered from curSel_, so the two have to move together.
    if (!multiple_) curSel_ = index;
    return LB_OKAY;
}

std::int32_t ListBoxModel::setCurSel(std::int32_t index) {
    if (multiple_) return LB_ERR;
    if (index == -1) {
        // Clearing the selection succeeds and still answers LB_ERR, as LB_SETCURSEL does.
        curSel_ = -1;
        return LB_ERR;
    }
    if (!list_.holds(index)) return LB_ERR;
    curSel_ = caret_ = index;
    return index;
}

std::int32_t ListBoxModel::setItemHeight(std::int32_t, std::int32_t height) {
    // The item index is ignored: one height from 1 to 255 serves all items.
    if (height <= 0 || height > kLargestItemHeight) return LB_ERR;
    itemHeight_ = height;
    return LB_OKAY;
}

std::int32_t ListBoxModel::setSel(bool select, std::int32_t index) {
    if (!multiple_) return LB_ERR;
    if (index == -1) {
        list_.selectAll(select);
        return LB_OKAY;
    }
    if (!list_.holds(index)) return LB_ERR;
    list_.at(index).selected = select;
    // The caret follows even when the item is being deselected; selecting all with -1 leaves it
    // alone.
    caret_ = index;
    return LB_OKAY;
}

std::int32_t ListBoxModel::setTabStops(const std::vector<std::int32_t>& stops) {
    if (!tabStopsAllowed_) return 0;
    tabStops_ = stops;
    return 1;
}

std::int32_t ListBoxModel::setTopIndex(std::int32_t index) {
    if (!list_.holds(index)) return LB_ERR;
    top_ = index;
    return LB_OKAY;
}

}  // namespace qel::macro::window
