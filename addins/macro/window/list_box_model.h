// A list box as a program talks to it: its items, one current selection or
// (multiple or extended selection) any number of selected items, a caret,
// the top index and the sizes the program sets. The members answer the LB_
// messages as the window system does (LB_ERR is -1); the widget on the
// screen mirrors this state and reports the person's choices.
#pragma once

#include "addins/macro/window/item_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::macro::window {

class ListBoxModel {
public:
    static constexpr std::int32_t kDefaultItemHeight = 16;
    static constexpr std::int32_t kLargestItemHeight = 255;

    explicit ListBoxModel(std::uint32_t style);

    bool multipleSelection() const { return multiple_; }
    const ItemList& list() const { return list_; }
    std::int32_t curSel() const { return curSel_; }
    std::int32_t topIndex() const { return top_; }
    std::int32_t itemHeight() const { return itemHeight_; }

    // The person picked an item (single selection) or toggled the
    // selection of the items (multiple selection).
    void userSelect(const std::vector<std::int32_t>& selected, std::int32_t caret);
    void userScrolled(std::int32_t top) { top_ = list_.holds(top) ? top : 0; }

    // --- LB_ members ---
    std::int32_t addString(const std::string& text);
    std::int32_t deleteString(std::int32_t index);
    std::int32_t findString(std::int32_t start, const std::string& text) const { return list_.find(start, text, false); }
    std::int32_t getCaretIndex() const;
    std::int32_t getCount() const { return list_.count(); }
    std::int32_t getCurSel() const;
    std::int32_t getHorizontalExtent() const { return extent_; }
    std::int32_t getItemData(std::int32_t index) const { return list_.data(index); }
    std::int32_t getSel(std::int32_t index) const;
    std::int32_t getSelCount() const;
    // The selected indexes, at most `maximum`; nothing in a single-selection
    // list box (whose answer is LB_ERR: see getSelCount).
    std::vector<std::int32_t> getSelItems(std::size_t maximum) const;
    // LB_ERR, or the length with the text stored in `text`.
    std::int32_t getText(std::int32_t index, std::string& text) const;
    std::int32_t getTextLen(std::int32_t index) const { return list_.textLength(index); }
    std::int32_t getTopIndex() const { return top_; }
    std::int32_t insertString(std::int32_t index, const std::string& text);
    std::int32_t resetContent();
    std::int32_t selectString(std::int32_t start, const std::string& text);
    std::int32_t selItemRange(bool select, std::int32_t first, std::int32_t last);
    std::int32_t setCaretIndex(std::int32_t index);
    void setColumnWidth(std::int32_t width) { columnWidth_ = width; }
    std::int32_t setCurSel(std::int32_t index);
    void setHorizontalExtent(std::int32_t extent) { extent_ = extent; }
    std::int32_t setItemData(std::int32_t index, std::uint32_t value) { return list_.setData(index, value); }
    std::int32_t setItemHeight(std::int32_t index, std::int32_t height);
    std::int32_t setSel(bool select, std::int32_t index);
    std::int32_t setTabStops(const std::vector<std::int32_t>& stops);
    std::int32_t setTopIndex(std::int32_t index);

private:
    bool multiple_;
    bool tabStopsAllowed_;
    ItemList list_;
    std::int32_t curSel_ = -1;
    std::int32_t caret_ = 0;
    std::int32_t top_ = 0;
    std::int32_t extent_ = 0;
    std::int32_t columnWidth_ = 0;
    std::int32_t itemHeight_ = kDefaultItemHeight;
    std::vector<std::int32_t> tabStops_;
};

}  // namespace qel::macro::window
