// What stays of the functions of saved units: their names, with the unit
// and id of each, and the unit that saved each function id first. Flat
// arrays, a few words per function, since a large program has tens of
// thousands of functions and this is resident for the database's life.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qel::core::cppdb {

class FunctionIndex {
public:
    struct Entry {
        const char* key;  // the name up to its parameter list; not owned
        std::uint32_t unitId;
        std::uint32_t functionId;
        bool external;
        bool artificial;
    };

    // An id saved before keeps its first unit; the name entry is kept all
    // the same.
    void add(const char* key, std::uint32_t unitId, std::uint32_t functionId, bool external,
             bool artificial);
    // By key (byte by byte), entries of one key in the order added.
    std::span<const Entry> all();
    std::span<const Entry> named(const char* key);
    std::optional<std::uint32_t> unitOf(std::uint32_t functionId) const;

private:
    void sortNames();

    std::vector<Entry> byName_;
    bool namesSorted_ = true;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> units_;  // by function id
};

}  // namespace qel::core::cppdb
