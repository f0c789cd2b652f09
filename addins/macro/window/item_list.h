// The items of a list box or a combo box's list: texts with a data word,
// kept in the order given or sorted without regard to case, answering
// with the window system's error value -1 for an index it does not hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel::macro::window {

struct ListItem {
    std::string text;
    std::uint32_t data = 0;
    bool selected = false;
};

class ItemList {
public:
    static constexpr std::int32_t kError = -1;

    explicit ItemList(bool sorted) : sorted_(sorted) {}

    std::int32_t count() const { return std::int32_t(items_.size()); }
    bool holds(std::int32_t index) const { return index >= 0 && index < count(); }
    const std::vector<ListItem>& items() const { return items_; }
    ListItem& at(std::int32_t index) { return items_[std::size_t(index)]; }
    const ListItem& at(std::int32_t index) const { return items_[std::size_t(index)]; }

    // Appended, or at its place in a sorted list; the index.
    std::int32_t add(const std::string& text);
    // At the index (-1 appends); kError past the end.
    std::int32_t insert(std::int32_t index, const std::string& text);
    // The count left, or kError.
    std::int32_t remove(std::int32_t index);
    void clear() { items_.clear(); }
    void selectAll(bool select) {
        for (auto& item : items_) item.selected = select;
    }
    // The first item after `start` (from the top for -1, wrapping round)
    // whose text begins with `text`, or equals it when `exact`; kError.
    std::int32_t find(std::int32_t start, const std::string& text, bool exact) const;
    std::int32_t textLength(std::int32_t index) const;
    std::int32_t data(std::int32_t index) const;
    // Every item for -1; kError for another index it does not hold.
    std::int32_t setData(std::int32_t index, std::uint32_t value);

private:
    bool sorted_;
    std::vector<ListItem> items_;
};

// The index of an item kept at `index` once an item was inserted at
// `inserted` or removed from `removed` (-1 when that was the item).
std::int32_t afterInsert(std::int32_t index, std::int32_t inserted);
std::int32_t afterRemove(std::int32_t index, std::int32_t removed);

}  // namespace qel::macro::window
