// Reading a whole input file into memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::core::loaders {

// The file's bytes; none when it cannot be opened or its size is unknown.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);
// The same for a reader that cannot go on without it: CLoadError 1551 with
// the path when the file cannot be read.
std::vector<std::uint8_t> readInputFile(const std::string& path);

}  // namespace qel::core::loaders
