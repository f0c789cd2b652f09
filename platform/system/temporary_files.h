// Temporary folders and files: where they go and how to make one that no
// other process can be handed at the same time.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qel::system {

// $TMPDIR when it names a folder, else /tmp.
std::filesystem::path temporaryFolder();

// Creates a new empty file "<prefix>XXXXXX.tmp" in the folder, with a name no
// other file has, and returns its path; nothing when it cannot be created.
std::optional<std::filesystem::path> createUniqueTemporaryFile(
    const std::filesystem::path& folder, std::string_view prefix);

// A unique temporary file removed when the owner goes away.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string_view prefix,
                           const std::filesystem::path& folder = temporaryFolder());
    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    explicit operator bool() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A unique temporary folder, removed with everything in it when the owner
// goes away.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix,
                             const std::filesystem::path& parent = temporaryFolder());
    ~TemporaryFolder();
    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    explicit operator bool() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qel::system
