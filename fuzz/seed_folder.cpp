/*
 * Writes each seed as a binary file; the text overload and the cut writer both go through the byte
 * overload, which alone opens files and raises the count.
 */
#include "fuzz/seed_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace qel::fuzz {

namespace fs = std::filesystem;

SeedFolder::SeedFolder(fs::path folder, bool keep) : folder_(std::move(folder)) {
    std::error_code error;
    // Neither call throws, and the directory test below decides alone, so a folder that already
    // exists passes.
    if (!keep) fs::remove_all(folder_, error);
    fs::create_directories(folder_, error);
    if (!fs::is_directory(folder_, error)) {
        std::fprintf(stderr, "cannot make the seed folder %s: %s\n", folder_.c_str(), error.message().c_str());
        std::exit(1);
    }
}

void SeedFolder::write(const std::string& name, std::span<const std::uint8_t> bytes) {
    const fs::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Closing first flushes the buffer, so a write that fails only then is caught too.
    if (!out) {
        std::fprintf(stderr, "cannot write the seed %s\n", path.c_str());
        std::exit(1);
    }
    ++count_;
}

void SeedFolder::write(const std::string& name, std::string_view text) {
    write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void SeedFolder::writeCuts(const std::string& name, std::span<const std::uint8_t> bytes,
                           const std::vector<std::size_t>& cuts) {
    write(name, bytes);
    std::vector<std::size_t> sizes;
    // Sorting lets unique drop repeats: 10 bytes with cuts 4, 12, 4, 0 give files of 10, 0 and 4
    // bytes.
    for (std::size_t cut : cuts)
        if (cut < bytes.size()) sizes.push_back(cut);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    for (std::size_t size : sizes) write(name + "-first-" + std::to_string(size), bytes.first(size));
}

}  // namespace qel::fuzz
