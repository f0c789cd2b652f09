// The reader of absolute object modules (file type 5, and the "ie" file of
// an assembler set): the header, the environment, section and external
// parts, the debug information part and the data part.
#pragma once

#include <cstdint>
#include <string>

#include "core/loaders/download_image.h"

namespace qel::core::loaders {

// True, or CLoadError: 1551 the file cannot be opened, 1554 the header is
// broken, 1552 with the part's name when a part is, 1553 on a cancel in the
// debug information part, 1550 or 1585 when a table refuses an entry. With
// cross type 5 only the environment and debug parts are read. The image may
// be null; then the data part is not read.
bool Ieee695_Load(const std::string& path, std::int32_t crossType, DownloadImage* image);

}  // namespace qel::core::loaders
