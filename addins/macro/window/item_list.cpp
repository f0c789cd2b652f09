/*
 * Keeps items in a vector where an item's index is its position, so every insertion or removal
 * shifts the items behind it. Adding finds the place by order in a sorted list, while inserting
 * takes the index it is given. A caller that remembers an index passes it through afterInsert or
 * afterRemove to stay on the same item.
 */
#include "addins/macro/window/item_list.h"


#include <algorithm>
#include <strings.h>

namespace qel::macro::window {
namespace {

int compareIgnoringCase(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()); }

// An empty prefix matches every text.
bool beginsIgnoringCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && ::strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

std::int32_t ItemList::add(const std::string& text) {
    if (!sorted_) {
        items_.push_back({text});
        return count() - 1;
    }
    // The search goes past equal texts, so duplicates keep the order they were added in: "B" added
    // to a, b, c lands at index 2.
    const auto at = std::upper_bound(items_.begin(), items_.end(), text, [](const std::string& t, const ListItem& item) {
        return compareIgnoringCase(t, item.text) < 0;
    });
    // Taken before the insertion, which may move the storage and make the iterator invalid.
    const auto index = at - items_.begin();
    items_.insert(at, ListItem{text});
    return std::int32_t(index);
}

std::int32_t ItemList::insert(std::int32_t index, const std::string& text) {
    if (index == -1) index = count();
    if (index < 0 || index > count()) return kError;
    items_.insert(items_.begin() + index, ListItem{text});
    return index;
}

std::int32_t ItemList::remove(std::int32_t index) {
    if (!holds(index)) return kError;
    items_.erase(items_.begin() + index);
    return count();
}

std::int32_t ItemList::find(std::int32_t start, const std::string& text, bool exact) const {
    const std::int32_t n = count();
    if (n == 0) return kError;
    // The start item itself comes last: with 4 items and start 1, the order is 2, 3, 0, 1.
    const std::int32_t first = holds(start) ? start + 1 : 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t at = (first + i) % n;
        const std::string& item = items_[std::size_t(at)].text;
        if (exact ? compareIgnoringCase(item, text) == 0 : beginsIgnoringCase(item, text)) return at;
    }
    return kError;
}

std::int32_t ItemList::textLength(std::int32_t index) const {
    return holds(index) ? std::int32_t(at(index).text.size()) : kError;
}

std::int32_t ItemList::data(std::int32_t index) const {
    // A data word of 0xFFFFFFFF reads as -1 too, the same as kError.
    return holds(index) ? std::int32_t(at(index).data) : kError;
}

std::int32_t ItemList::setData(std::int32_t index, std::uint32_t value) {
    if (index == -1) {
        for (auto& item : items_) item.data = value;
        return 0;
    }
    if (!holds(index)) return kError;
    at(index).data = value;
    return 0;
}

std::int32_t afterInsert(std::int32_t index, std::int32_t inserted) {
    // With an insertion at 2, a kept 2 becomes 3 and a kept 1 stays; -1 stays "none".
    return index >= 0 && index >= inserted ? index + 1 : index;
}

std::int32_t afterRemove(std::int32_t index, std::int32_t removed) {
    if (index == removed) return -1;
    return index > removed ? index - 1 : index;
}

}  // namespace qel::macro::window
