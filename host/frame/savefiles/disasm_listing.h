// The disassembly of a target address range as a text file: one listing
// line per instruction, or, for targets whose instructions are too long for
// the listing's code column, the address, code, label and instruction in
// columns of their own with the rest of the code on continuation lines.
#pragma once

#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace qel::host {

// A line without its trailing white space, ended by one newline; a text of
// at most one character stays as it is.
QEL_EXPORT std::string listingLine(std::string_view text);

// The columned line: the address, three blanks, the code cut or padded to 14
// characters, a blank, the label cut or padded to 10, the instruction; then
// a continuation line of nine blanks for each further 14 code characters.
QEL_EXPORT std::string mixedListingLines(std::string_view address, std::string_view code,
                                         std::string_view label, std::string_view instruction);

struct ListingResult {
    std::uint32_t lines = 0;
    bool cancelled = false;
    // The disassembler refused an address inside the range (its error is
    // the core's current one).
    bool disassemblyFailed = false;
    // Writing a line failed, with the system's error number.
    bool writeFailed = false;
    int writeError = 0;
};

class QEL_EXPORT DisasmListing {
public:
    // `followScope`: each instruction is disassembled in the object scope of
    // its own address (the listing with the processor-mode flags does that).
    DisasmListing(const CoreFunctions& core, bool followScope) : core_(core), followScope_(followScope) {}

    // Lists [start, end] into `out`, asking `cancelled` with the bytes done
    // before each line; ends at the first address the disassembler refuses
    // or the first line that cannot be written, and never wraps past the top
    // of the address space.
    ListingResult write(std::FILE* out, std::uint32_t start, std::uint32_t end,
                        const std::function<bool(std::uint32_t done)>& cancelled) const;

private:
    bool nextLine(std::uint32_t& address, bool first, std::string& lines) const;

    const CoreFunctions& core_;
    bool followScope_;
};

}  // namespace qel::host
