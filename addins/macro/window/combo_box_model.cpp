/*
 * Holds the state of a combo box without a toolkit: the items, the selected index, and the text
 * with its selected part. List changes go through list_, after which the selected index is
 * adjusted for the inserted or removed item. Selecting goes through select(), which copies the
 * item's text into the field. Edit operations are refused or ignored when hasEdit() is false.
 */
#include "addins/macro/window/combo_box_model.h"

#include "addins/macro/window/window_tables.h"

#include <algorithm>

namespace qel::macro::window {

// A style with no type bits set is treated as CBS_SIMPLE.
ComboBoxModel::ComboBoxModel(std::uint32_t style)
    : type_((style & CBS_TYPE_MASK) == 0 ? CBS_SIMPLE : (style & CBS_TYPE_MASK)), list_((style & CBS_SORT) != 0) {}

// An index the list does not hold empties the text but is stored as given, so callers pass -1 or a
// held index. The whole new text becomes selected.
void ComboBoxModel::select(std::int32_t index) {
    curSel_ = index;
    edit_ = list_.holds(index) ? list_.at(index).text : std::string();
    editStart_ = 0;
    editEnd_ = std::uint32_t(edit_.size());
}

void ComboBoxModel::userSelect(std::int32_t index) { select(list_.holds(index) ? index : -1); }

void ComboBoxModel::userEdit(std::string text) {
    if (!hasEdit()) return;
    // The limit is applied to what the user types; setText does not apply it.
    if (text.size() > limit_) text.resize(limit_);
    edit_ = std::move(text);
    editStart_ = editEnd_ = std::uint32_t(edit_.size());
    // Typed text no longer stands for a list item, so the selection is dropped even if the text
    // equals one.
    curSel_ = -1;
}

std::int32_t ComboBoxModel::addString(const std::string& text) {
    const std::int32_t at = list_.add(text);
    // The list decides the position and knows about CBS_SORT, so the new item may land before the
    // selected one.
    curSel_ = afterInsert(curSel_, at);
    return at;
}

std::int32_t ComboBoxModel::deleteString(std::int32_t index) {
    const std::int32_t left = list_.remove(index);
    // Only the index is adjusted; the text in the field stays, even when the selected item was the
    // one removed.
    if (left != CB_ERR) curSel_ = afterRemove(curSel_, index);
    return left;
}

std::int32_t ComboBoxModel::getEditSel(std::uint32_t& start, std::uint32_t& end) const {
    if (!hasEdit()) return CB_ERR;
    start = editStart_;
    end = editEnd_;
    // Start goes in the low half and end in the high half: 2 and 5 give 0x00050002. Positions
    // above 65535 are cut here but complete in the two references.
    return std::int32_t((editStart_ & 0xFFFF) | ((editEnd_ & 0xFFFF) << 16));
}

std::int32_t ComboBoxModel::getLBText(std::int32_t index, std::string& text) const {
    if (!list_.holds(index)) return CB_ERR;
    text = list_.at(index).text;
    return std::int32_t(text.size());
}

std::int32_t ComboBoxModel::insertString(std::int32_t index, const std::string& text) {
    const std::int32_t at = list_.insert(index, text);
    if (at != CB_ERR) curSel_ = afterInsert(curSel_, at);
    return at;
}

std::int32_t ComboBoxModel::limitText(std::uint32_t limit) {
    if (!hasEdit()) return CB_ERR;
    // A limit of 0 asks for the largest one. Text already in the field is not shortened.
    limit_ = limit == 0 ? 0x7FFFFFFE : limit;
    return 1;
}

void ComboBoxModel::resetContent() {
    list_.clear();
    curSel_ = -1;
    // Text in an edit field survives the clearing; without one, the text only mirrored the
    // selected item and goes with it.
    if (!hasEdit()) edit_.clear();
}

std::int32_t ComboBoxModel::selectString(std::int32_t start, const std::string& text) {
    const std::int32_t found = list_.find(start, text, false);
    // A failed search keeps the current selection, whereas setCurSel clears it on a bad index.
    if (found != CB_ERR) select(found);
    return found;
}

std::int32_t ComboBoxModel::setCurSel(std::int32_t index) {
    // Passing -1 is the way to clear the selection, and it returns CB_ERR like any other index not
    // held.
    if (!list_.holds(index)) {
        select(-1);
        return CB_ERR;
    }
    select(index);
    return index;
}

std::int32_t ComboBoxModel::setExtendedUI(bool on) {
    if (simple()) return CB_ERR;
    extendedUi_ = on;
    return 0;
}

// Index -1 sets the height of the field; any other index sets the one height shared by all items,
// whether or not the list holds it.
std::int32_t ComboBoxModel::setItemHeight(std::int32_t index, std::int32_t height) {
    if (height <= 0 || height > kLargestItemHeight) return CB_ERR;
    (index == -1 ? fieldHeight_ : itemHeight_) = height;
    return 0;
}

void ComboBoxModel::setText(std::string text) {
    if (!hasEdit()) return;
    edit_ = std::move(text);
    // Unlike userEdit, this puts the caret at the start and keeps the selected index.
    editStart_ = editEnd_ = 0;
}

}  // namespace qel::macro::window
