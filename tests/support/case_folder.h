// The temporary folder of a Qt Test class's cases, made when a case first
// asks for it rather than with the class. Qt Test's listing options
// (-functions, -datatags), which ctest's checks of the cases' lists use,
// end the process with exit() before any case runs: the class, a local of
// main(), is never destroyed, and a folder made with it would be left in
// $TMPDIR.
#pragma once

#include "platform/system/temporary_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace qel::test {

class CaseFolder {
public:
    explicit CaseFolder(std::string prefix) : prefix_(std::move(prefix)) {}

    // The folder, made at the first call; removed with everything in it
    // when this goes.
    const std::filesystem::path& path() const {
        if (!folder_) folder_.emplace(prefix_);
        return folder_->path();
    }

private:
    std::string prefix_;
    mutable std::optional<system::TemporaryFolder> folder_;
};

}  // namespace qel::test
