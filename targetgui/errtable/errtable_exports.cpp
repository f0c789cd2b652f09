/*
 * Gives callers with C linkage the error table, either one row by number or the first row with an
 * optional count.
 */
#include "targetgui/api/errtable.h"
#include "targetgui/errtable/error_table.h"

extern "C" {

const qel::ErrorTableRow* searchErrTable(std::uint32_t number) {
    return qel::targetgui::findErrorRow(number);
}

const qel::ErrorTableRow* getVqbErrTable(std::uint32_t* count) {
    const auto rows = qel::targetgui::errorTableRows();
    if (count) *count = static_cast<std::uint32_t>(rows.size());
    return rows.data();
}

}
