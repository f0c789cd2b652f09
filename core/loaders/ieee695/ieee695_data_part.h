// The data part: load records into blocks of the program image.
#pragma once

#include <cstdint>

#include "core/loaders/download_image.h"
#include "core/loaders/ieee695/ieee695_input.h"

namespace qel::core::loaders::ieee695 {

// Reads up to the module end, up to the file offset `partEnd` (where the
// next part begins) or up to the file's end. Throws Ieee695FormatError for
// any other record, for data before the first address or past the 24-bit
// address space, and for a repeat of more than 4096 bytes.
void Ieee695_ReadDataPart(Ieee695Input& in, DownloadImage& image, std::uint64_t partEnd);

}  // namespace qel::core::loaders::ieee695
