// The edge numbers as seeds of a target of binary input: inputs of 1 to
// 512 bytes made of one edge byte (0x00, 0x01, 0x7F, 0x80, 0xFF), of the
// 32-bit edge numbers repeated (0x7FFFFFFF, 0x80000000, 0x00FFFFFF,
// 0x01000000, little-endian), and of counting bytes. Where a target reads
// counts, sizes and addresses from its input, each is then 0, 1, the top of
// its range or one past it in the first inputs tried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/seed_folder.h"

namespace qel::fuzz {

inline std::vector<std::uint8_t> repeatedWord(std::uint32_t word, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * (i % 4)));
    return bytes;
}

inline void writeEdgeNumbers(SeedFolder& seeds) {
    constexpr std::size_t kSizes[] = {1, 2, 4, 8, 64, 512};
    for (const std::size_t size : kSizes) {
        const std::string tail = "-" + std::to_string(size);
        for (const std::uint8_t byte : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            char name[16];
            std::snprintf(name, sizeof name, "byte-%02X", byte);
            seeds.write(name + tail, std::vector<std::uint8_t>(size, byte));
        }
        if (size < 4) continue;
        for (const std::uint32_t word : {0x7FFFFFFFu, 0x80000000u, 0x00FFFFFFu, 0x01000000u}) {
            char name[24];
            std::snprintf(name, sizeof name, "word-%08X", word);
            seeds.write(name + tail, repeatedWord(word, size));
        }
        std::vector<std::uint8_t> counting(size);
        for (std::size_t i = 0; i < size; ++i) counting[i] = static_cast<std::uint8_t>(i);
        seeds.write("counting" + tail, counting);
    }
}

}  // namespace qel::fuzz
