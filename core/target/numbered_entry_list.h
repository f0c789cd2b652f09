// A list stored as numbered keys of one section ("alias000", "alias001", ...),
// each holding a name and a text separated by the first blank. Written by
// appending, read back one entry after the other.
#pragma once

#include "core/target/profile_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::core {

struct NumberedEntry {
    std::string name;
    std::string text;
};

class NumberedEntryList {
public:
    // Mode of write(): 0 empties the list first, 2 writes nothing, any other appends.
    static constexpr std::int32_t kReplaceAll = 0;
    static constexpr std::int32_t kNoWrite = 2;

    NumberedEntryList(std::string_view section, std::string_view keyPrefix)
        : section_(section), keyPrefix_(keyPrefix) {}

    // A null name or text writes no entry (mode 0 then only empties the list).
    bool write(const ProfileFile& file, const char* name, const char* text, std::int32_t mode);
    // The next entry, or the first one when `restart`; nullopt at the end.
    std::optional<NumberedEntry> readNext(const ProfileFile& file, bool restart);

private:
    std::string key(std::int32_t number) const;

    std::string_view section_;
    std::string_view keyPrefix_;
    // Next key to write and next key to read; both start at 0 with the library.
    std::int32_t writeCounter_ = 0;
    std::int32_t readCounter_ = 0;
};

}  // namespace qel::core
