// Where a test makes a folder that another user (the tests run as root and
// act as "nobody") must reach. $TMPDIR is often a per-user folder of mode
// 0700 that no other user can pass through; a folder made below it is then
// out of the other user's reach whatever its own mode, and the test would
// fail for a reason that is not its own. The folder goes below $TMPDIR when
// every folder on the way there can be searched by others, else below the
// first standard temporary place that can; it is the test's own and goes
// with everything in it at the end, as any temporary folder does.
#pragma once

#include "platform/system/temporary_files.h"

#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace qel::test {

// True when a user who is neither the owner nor in the group of any folder
// on the way can go through each of them down to `folder`.
inline bool searchableByOthers(const std::filesystem::path& folder) {
    std::error_code error;
    auto path = std::filesystem::canonical(folder, error);
    if (error) return false;
    for (;;) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || (status.st_mode & S_IXOTH) == 0)
            return false;
        if (path == path.root_path()) return true;
        path = path.parent_path();
    }
}

// $TMPDIR when others can reach it, else /tmp, else /var/tmp; $TMPDIR when
// none can (the test then says what the other user could not reach).
inline std::filesystem::path reachableTemporaryParent() {
    const auto own = system::temporaryFolder();
    for (const auto& candidate : {own, std::filesystem::path("/tmp"), std::filesystem::path("/var/tmp")}) {
        if (searchableByOthers(candidate)) return candidate;
    }
    return own;
}

// A temporary folder another user can be let into (its own mode is still
// the test's to set).
inline system::TemporaryFolder reachableTemporaryFolder(std::string_view prefix) {
    return system::TemporaryFolder(prefix, reachableTemporaryParent());
}

}  // namespace qel::test
