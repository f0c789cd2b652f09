// The one format of a disassembly listing line and its title.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qel::asm_ {

// Where each column starts (0-based characters).
struct ListingColumns {
    static constexpr std::size_t address = 0;
    static constexpr std::size_t code = 9;
    static constexpr std::size_t label = 29;
    static constexpr std::size_t instruction = 39;
};

inline constexpr std::string_view kListingTitle = "ADDRESS> OBJ-CODE            LABEL     PROGRAM";

// Appends blanks until the text is `column` characters long, then cuts it
// there: a column's text never runs into the next one.
void padToColumn(std::string& text, std::size_t column);

// Address, object code, label (may be empty) and instruction in their
// columns, ending in one line break.
std::string listingLine(std::string_view address, std::string_view code, std::string_view label,
                        std::string_view instruction);

}  // namespace qel::asm_
