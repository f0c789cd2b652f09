#include "core/loaders/whole_file.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "core/loaders/load_error.h"
#include "platform/system/regular_file.h"
#include "platform/system/unique_file.h"

namespace qel::core::loaders {

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    std::string reason;
    system::UniqueFile file(system::openRegularStream(path, reason));
    if (!file) return std::nullopt;
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0) return std::nullopt;
    // Read straight into a buffer of the file's size: a load file can be tens
    // of megabytes, and a second copy would double what the load holds. A file
    // that shrank since fstat gives just the bytes it still has.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

std::vector<std::uint8_t> readInputFile(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) throw CLoadError(load_errors::kCannotOpen, path);
    return std::move(*bytes);
}

}  // namespace qel::core::loaders
