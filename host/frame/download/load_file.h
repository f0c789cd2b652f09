// Every download of a program file ends here: the download settings are
// collected from the profile and the core's loader is called once.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

namespace Utility {

// The loader's result (nonzero on success; on failure the core's current
// error says why). Kinds: 4 program and debugging information, 5 symbols
// only, 6 memory image, 7 Intel HEX image, 8 additional memory data.
QEL_EXPORT int LoadFile(const char* path, int kind);

}  // namespace Utility

namespace qel::host {

// The file-format code a download of `kind` uses for `path`: fixed for an
// Intel HEX image, by extension for memory images, else `configured`.
std::int32_t downloadFormat(const char* path, int kind, std::int32_t configured);

}  // namespace qel::host
