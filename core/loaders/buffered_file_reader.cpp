/*
 * Fills a buffer from a file or from bytes handed over, and keeps the valid count apart from the
 * buffer's size, since a read may come up short.
 */
#include "core/loaders/buffered_file_reader.h"

#include <algorithm>
#include <utility>

namespace qel::core::loaders {

BufferedFileReader::BufferedFileReader(std::FILE* file, long offset, std::size_t size)
    : data_(size), file_(file) {
    // A failed seek leaves the count at 0 despite the allocated buffer.
    if (file_ != nullptr && std::fseek(file_, offset, SEEK_SET) == 0)
        count_ = std::fread(data_.data(), 1, size, file_);
}

void BufferedFileReader::assign(std::vector<std::uint8_t> bytes) {
    data_ = std::move(bytes);
    count_ = data_.size();
    cursor_ = 0;
    file_ = nullptr;
}

void BufferedFileReader::Refill(std::size_t size) {
    cursor_ = 0;
    count_ = 0;
    if (file_ == nullptr) return;
    count_ = std::fread(data_.data(), 1, std::min(size, data_.size()), file_);
}

}  // namespace qel::core::loaders
