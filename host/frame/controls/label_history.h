// The history of the address fields: 20 texts, most recent first, kept in
// section [LabelHistory] under "str0" ... "str19". Entries are plain texts;
// leading zeros are dropped, except from a "0x" or "0X" prefix.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel::host {

class LabelHistory {
public:
    static constexpr int kSlots = 20;

    // Puts the text in front; an equal entry (ignoring case) moves there;
    // the oldest drops out beyond 20. An empty text adds nothing.
    void add(const std::string& text);
    // Removes every entry equal to the text (case counts).
    void remove(const std::string& text);
    const std::vector<std::string>& entries() const { return entries_; }

    // "0x1000" stays, "001000" becomes "1000", "000" becomes empty.
    static std::string dropLeadingZeros(const std::string& text);

    // Reads the keys in ascending order, adding each non-empty value, so the
    // highest key ends in front.
    void read(const std::function<std::string(const std::string& key)>& value);
    // The keys and values to store: every entry, trimmed and without its
    // leading zeros, that the evaluator accepts; the section is rewritten
    // whole from them, so deleted entries stay deleted.
    std::vector<std::pair<std::string, std::string>> toSave(
        const std::function<bool(const std::string&)>& evaluates) const;

    static std::string keyName(int slot) { return "str" + std::to_string(slot); }

private:
    std::vector<std::string> entries_;
};

}  // namespace qel::host
