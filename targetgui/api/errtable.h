// The error-message table: the text of every error number of the system in
// both languages, and how the host shows it. Other libraries bind the two
// functions by name.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

namespace qel {

// How the host shows an error of a row.
enum class ErrorKind : std::uint32_t {
    Status = 0,  // failed look-ups, end of a list, states the monitor reports; shown as Error
    Error = 1,   // "ERROR %d: %s"
    Fatal = 2,   // "%sERROR(%d)\n" in a box with the stop icon; may end the program
    Notice = 4,  // the text alone
};

// One row: the number, its kind (an ErrorKind value) and the two message
// templates, never null. Templates hold "%d", "%x" and "%s" placeholders that
// take the current error's parameter slots in order. The Japanese text is
// UTF-8; a row without a Japanese wording has the English text in both.
struct ErrorTableRow {
    std::uint32_t number;
    std::uint32_t kind;
    const char* japanese;
    const char* english;
};

}  // namespace qel

extern "C" {
// The row of a number, or null when no row has it.
QEL_EXPORT const qel::ErrorTableRow* searchErrTable(std::uint32_t number);
// The first row of the table; the row count goes to *count (when not null).
// The rows are constant: a caller that wants them sorted sorts a copy.
QEL_EXPORT const qel::ErrorTableRow* getVqbErrTable(std::uint32_t* count);
}

// For the libraries that bind the table by name.
using SearchErrTableFunction = const qel::ErrorTableRow* (*)(std::uint32_t number);
using GetVqbErrTableFunction = const qel::ErrorTableRow* (*)(std::uint32_t* count);
