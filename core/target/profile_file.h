// One settings file with the private-profile semantics stored settings rely
// on: sections and keys without regard to case, a default for what is
// missing, texts cut to the reader's size. A file that is not named yet reads
// every default and refuses every write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel::core {

class ProfileFile {
public:
    ProfileFile() = default;
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool named() const { return !path_.empty(); }

    // At most maxChars characters of the value (or of the default).
    std::string readText(std::string_view section, std::string_view key,
                         std::string_view fallback, std::size_t maxChars) const;
    std::int32_t readInt(std::string_view section, std::string_view key,
                         std::int32_t fallback) const;
    bool writeText(std::string_view section, std::string_view key, std::string_view value) const;
    // Written as decimal text.
    bool writeInt(std::string_view section, std::string_view key, std::int32_t value) const;
    bool deleteSection(std::string_view section) const;

private:
    std::string path_;
};

}  // namespace qel::core
