/*
 * Searches the error rows by number and returns a pointer into the table itself.
 */
#include "targetgui/errtable/error_table.h"

namespace qel::targetgui {

const ErrorTableRow* findErrorRow(std::uint32_t number) {
    for (const ErrorTableRow& row : errorTableRows()) {
        if (row.number == number) return &row;
    }
    return nullptr;
}

}  // namespace qel::targetgui
