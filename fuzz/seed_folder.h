// A folder of seed inputs written by a seed program at build time: emptied
// when opened, then one file per seed. The fuzzer reads every seed before
// it mutates anything, and the replay test runs them all, so what is
// written here is tried first and in every test run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::fuzz {

class SeedFolder {
public:
    // Ends the program with a message when the folder cannot be made.
    // `keep`: the seeds another program wrote there first stay.
    explicit SeedFolder(std::filesystem::path folder, bool keep = false);

    void write(const std::string& name, std::span<const std::uint8_t> bytes);
    void write(const std::string& name, std::string_view text);

    // The seed, and each of its first `cuts` bytes (one byte short of each
    // structure's end, the structure itself), in files named after it.
    void writeCuts(const std::string& name, std::span<const std::uint8_t> bytes,
                   const std::vector<std::size_t>& cuts);

    std::size_t count() const { return count_; }

private:
    std::filesystem::path folder_;
    std::size_t count_ = 0;
};

}  // namespace qel::fuzz
