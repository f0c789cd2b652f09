// Where the on-demand database keeps its unit files: one private folder per
// database, "~<product>-XXXXXX" (made by mkdtemp, mode 0700) under the
// temporary folder, holding a lock file that stays locked while the database
// lives and one file "%08x.tmp" per saved unit. Files are made exclusively,
// never through a link, and read back only when they are still our regular
// file with the length and checksum they were saved with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/system/unique_fd.h"

namespace qel::core::cppdb {

class UnitStore {
public:
    UnitStore() = default;
    UnitStore(const UnitStore&) = delete;
    UnitStore& operator=(const UnitStore&) = delete;
    // Deletes the unit files, then the lock file and the folder.
    ~UnitStore();

    // Makes the folder under tempDir (empty: the platform's temporary
    // folder), after removing what crashed runs of this user left there.
    // False, with failure() naming folder and reason, when it cannot be made.
    bool open(const std::string& tempDir, const std::string& productName);

    // Writes the unit's file. A unit id already saved is refused; a failed
    // write or close removes the partial file, is kept as failure() and
    // refuses every later save.
    bool save(std::uint32_t unitId, std::span<const std::byte> payload);
    bool has(std::uint32_t unitId) const { return saved_.count(unitId) != 0; }
    // The payload saved for the unit, when its file is still the one saved.
    std::optional<std::vector<char>> load(std::uint32_t unitId);

    const std::string& failure() const { return failure_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::uint64_t fileBytes() const { return fileBytes_; }
    // Unit files read so far (tests see whether a query touched the disk).
    std::size_t reads() const { return reads_; }

    static std::string fileName(std::uint32_t unitId);
    // "~<product>-" with the product cut to letters, digits, "_" and "-".
    static std::string folderPrefix(const std::string& productName);
    static constexpr const char* kLockName = "lock";

private:
    struct Saved {
        std::uint32_t length;
        std::uint32_t checksum;
    };
    void fail(const std::string& what, int error);

    std::filesystem::path folder_;
    qel::system::UniqueFd dir_;
    qel::system::UniqueFd lock_;
    std::map<std::uint32_t, Saved> saved_;
    std::string failure_;
    std::uint64_t fileBytes_ = 0;
    std::size_t reads_ = 0;
};

// Removes, under parent, every folder of this user named prefix + six
// characters whose lock file nobody holds: what a run that crashed left.
// A folder whose lock is held belongs to a live database and stays.
void removeStaleUnitFolders(const std::filesystem::path& parent, const std::string& prefix);

}  // namespace qel::core::cppdb
