// Reads a raw binary file into the program image as one block at an address
// the person chose.
#pragma once

#include <cstdint>
#include <string>

#include "core/loaders/download_image.h"

namespace qel::core::loaders {

class BinaryReader {
public:
    explicit BinaryReader(DownloadImage* image) : image_(image) {}

    // False without an image or when the file cannot be read. Throws
    // CLoadError 1553 when cancelled and 1554 when the file would reach
    // past the 24-bit address space.
    bool read(const std::string& path, std::uint32_t start);

private:
    DownloadImage* image_;
};

}  // namespace qel::core::loaders
