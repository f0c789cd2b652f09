/*
 * Builds a line from left to right, resizing the whole string to the next column's start before
 * each append, so overlong text loses its tail; the instruction is never cut.
 */
#include "core/asm/listing_line.h"

namespace qel::asm_ {

void padToColumn(std::string& text, std::size_t column) { text.resize(column, ' '); }

std::string listingLine(std::string_view address, std::string_view code, std::string_view label,
                        std::string_view instruction) {
    std::string line(address);
    padToColumn(line, ListingColumns::code);
    line += code;
    padToColumn(line, ListingColumns::label);
    line += label;
    padToColumn(line, ListingColumns::instruction);
    line += instruction;
    line += '\n';
    return line;
}

}  // namespace qel::asm_
