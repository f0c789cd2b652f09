// The entries of the readers that the dispatcher hands whole program files
// to, beside the memory-image readers. True, false (the load fails with 1552)
// or CLoadError.
#pragma once

#include <cstdint>
#include <string>

#include "core/loaders/download_image.h"

namespace qel::core::loaders {

// ELF with DWARF 2 debugging information; the image may be null.
bool readElfFile(const std::string& path, std::int32_t fileType, std::int32_t crossType,
                 DownloadImage* image);
// IEEE-695 absolute file; the image may be null.
bool readIeee695File(const std::string& path, std::int32_t crossType, DownloadImage* image);
// The assembler's symbol file.
bool readAssemblerSymbolFile(const std::string& path, std::int32_t crossType);

}  // namespace qel::core::loaders
