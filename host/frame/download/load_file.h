// Every download of a program file ends here: the download settings are
// collected from the profile and the core's loader is called once.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Utility {

// The loader's result (nonzero on success; on failure the core's current
// error says why). Kinds: 4 program and debugging information, 5 symbols
// only, 6 memory image, 7 Intel HEX image, 8 additional memory data.
QEL_EXPORT int LoadFile(const char* path, int kind);

// Downloads a raw binary file to `address`; the loader's result.
QEL_EXPORT int LoadBinaryFile(const char* path, unsigned long address);

// The automatic download of the remembered program ([OTHER] LOADFILE with
// LOADMODE). Unless forced it runs only when [OTHER] AutoLoad is on. 1 when
// there is nothing to do, else LoadFile's result.
QEL_EXPORT int AutoLoad(int force);

}  // namespace Utility

namespace qel::host {

// A name handed to the open-document path: a path, one separator and the
// load kind as its last character.
struct DocumentName {
    std::string path;
    int kind = 0;
    bool operator==(const DocumentName&) const = default;
};
// None when the name is too short, does not end in a digit, or its path is
// too long to be a file's (refused whole, never cut).
QEL_EXPORT std::optional<DocumentName> parseDocumentName(const char* name);

// The file-format code a download of `kind` uses for `path`: fixed for an
// Intel HEX image, by extension for memory images, else `configured`.
std::int32_t downloadFormat(const char* path, int kind, std::int32_t configured);

}  // namespace qel::host
