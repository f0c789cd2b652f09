/*
 * Loads a whole file as a single block at the given address; the file's bytes are moved, not
 * copied, into the image.
 */
#include "core/loaders/binary_reader.h"

#include "core/loaders/load_error.h"
#include "core/loaders/load_progress.h"
#include "core/loaders/whole_file.h"

namespace qel::core::loaders {

bool BinaryReader::read(const std::string& path, std::uint32_t start) {
    if (image_ == nullptr) return false;
    auto bytes = readWholeFile(path);
    if (!bytes) return false;
    const std::size_t size = bytes->size();
    LoadProgress progress(size, "Loading the Binary File", "Reading the binary data...");
    image_->Add(DownloadBlock(start, std::move(*bytes)));
    // Cancel is noticed only after the block was added, so the image already holds it when this
    // throws.
    if (!progress.Update(size)) throw CLoadError(load_errors::kCancelled);
    return true;
}

}  // namespace qel::core::loaders
