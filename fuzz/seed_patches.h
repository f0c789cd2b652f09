// Fuzz input read as changes to a valid file, so that the fuzzer reaches a
// reader's deep parts from its first input without a corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qel::fuzz {

// Each whole three bytes of input patch one byte of `file` (a 16-bit
// little-endian offset, wrapped to the file, then the byte). What is left
// cuts the file: one byte keeps that many 256ths of it; two bytes remove
// one byte more than their 16-bit value, wrapped to the file, so that every
// shorter size, the file one byte short first, is two bytes away.
inline void patchOntoSeed(std::vector<std::uint8_t>& file, const std::uint8_t* data, std::size_t size) {
    if (file.empty()) return;
    for (std::size_t i = 0; i + 2 < size; i += 3) {
        const std::size_t at = (data[i] | data[i + 1] << 8) % file.size();
        file[at] = data[i + 2];
    }
    if (size % 3 == 1) {
        file.resize(file.size() * data[size - 1] / 256);
    } else if (size % 3 == 2) {
        const std::size_t cut = 1 + (data[size - 2] | data[size - 1] << 8) % file.size();
        file.resize(file.size() - cut);
    }
}

}  // namespace qel::fuzz
