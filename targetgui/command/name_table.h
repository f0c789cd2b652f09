// A small table of named entries in the order they were added, listed sorted
// by name. The alias and macro tables are two of these with their own rules.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qel::targetgui {

inline constexpr std::size_t kMaxNamedEntries = 256;

template <class Value>
class NameTable {
public:
    struct Entry {
        std::string name;
        Value value;
    };

    const Entry* find(std::string_view name) const {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const Entry& e) { return e.name == name; });
        return it == entries_.end() ? nullptr : &*it;
    }
    Entry* find(std::string_view name) {
        return const_cast<Entry*>(static_cast<const NameTable&>(*this).find(name));
    }

    // An existing entry is given the new value; false only when the table is
    // full and the name is new.
    bool add(std::string_view name, Value value) {
        if (Entry* entry = find(name)) {
            entry->value = std::move(value);
            return true;
        }
        if (entries_.size() >= kMaxNamedEntries) return false;
        entries_.push_back(Entry{std::string(name), std::move(value)});
        return true;
    }

    // A name that is not there is no error.
    void remove(std::string_view name) {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const Entry& e) { return e.name == name; });
        if (it != entries_.end()) entries_.erase(it);
    }

    // Sorts in place by name (byte order), the listing order from then on,
    // and returns a copy: a listing pumps messages between its lines, and a
    // command run meanwhile may change the table.
    std::vector<Entry> sorted() {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return entries_;
    }

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool full() const { return entries_.size() >= kMaxNamedEntries; }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace qel::targetgui
