// A combo box as a program talks to it: the items of its list, the current
// selection, the text of its edit field (none in a drop-down list) with its
// selection and limit, and whether the list is dropped. The members answer
// the CB_ messages as the window system does (CB_ERR is -1); the widget on
// the screen mirrors this state and reports the person's choices.
#pragma once

#include "addins/macro/window/item_list.h"

#include <cstdint>
#include <string>

namespace qel::macro::window {

class ComboBoxModel {
public:
    static constexpr std::int32_t kLargestItemHeight = 255;

    explicit ComboBoxModel(std::uint32_t style);

    bool hasEdit() const { return type_ != 3; }
    bool simple() const { return type_ == 1; }
    const ItemList& list() const { return list_; }
    const std::string& editText() const { return edit_; }
    std::int32_t curSel() const { return curSel_; }
    bool dropped() const { return dropped_; }
    std::uint32_t limit() const { return limit_; }

    void userSelect(std::int32_t index);
    void userEdit(std::string text);
    void userDropped(bool dropped) { dropped_ = dropped && !simple(); }

    // --- CB_ members ---
    std::int32_t addString(const std::string& text);
    std::int32_t deleteString(std::int32_t index);
    std::int32_t findString(std::int32_t start, const std::string& text) const { return list_.find(start, text, false); }
    std::int32_t getCount() const { return list_.count(); }
    std::int32_t getCurSel() const { return curSel_; }
    std::int32_t getDroppedState() const { return dropped_ ? 1 : 0; }
    // Start and end of the edit field's selection in the low and high
    // halves; CB_ERR without an edit field.
    std::int32_t getEditSel(std::uint32_t& start, std::uint32_t& end) const;
    std::int32_t getExtendedUI() const { return extendedUi_ ? 1 : 0; }
    std::int32_t getItemData(std::int32_t index) const { return list_.data(index); }
    std::int32_t getLBText(std::int32_t index, std::string& text) const;
    std::int32_t getLBTextLen(std::int32_t index) const { return list_.textLength(index); }
    std::int32_t insertString(std::int32_t index, const std::string& text);
    std::int32_t limitText(std::uint32_t limit);
    void resetContent();
    std::int32_t selectString(std::int32_t start, const std::string& text);
    std::int32_t setCurSel(std::int32_t index);
    std::int32_t setExtendedUI(bool on);
    std::int32_t setItemData(std::int32_t index, std::uint32_t value) { return list_.setData(index, value); }
    std::int32_t setItemHeight(std::int32_t index, std::int32_t height);
    void showDropDown(bool show) { dropped_ = show && !simple(); }
    // The window text: the edit field's contents.
    void setText(std::string text);

private:
    void select(std::int32_t index);

    std::uint32_t type_;
    ItemList list_;
    std::int32_t curSel_ = -1;
    std::string edit_;
    std::uint32_t editStart_ = 0;
    std::uint32_t editEnd_ = 0;
    std::uint32_t limit_ = 0x7FFFFFFE;
    bool extendedUi_ = false;
    bool dropped_ = false;
    std::int32_t itemHeight_ = 16;
    std::int32_t fieldHeight_ = 18;
};

}  // namespace qel::macro::window
