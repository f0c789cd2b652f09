// The user's runtime folder for one test: a fresh folder of its own in
// XDG_RUNTIME_DIR while it lives, the one before it put back after.
#pragma once

#include "host/frame/automation/runtime_folder.h"
#include "platform/system/temporary_files.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace qel::host::test {

class RuntimeFolder {
public:
    RuntimeFolder() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous_ = old;
        ::setenv("XDG_RUNTIME_DIR", root_.path().c_str(), 1);
    }
    ~RuntimeFolder() {
        if (previous_) ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    const std::filesystem::path& root() const { return root_.path(); }

private:
    system::TemporaryFolder root_{"qelvar-runtime-"};
    std::optional<std::string> previous_;
};

// The instance's socket in its folder, under this process's scope.
inline std::string handOverSocketName() { return instanceFileName("handover", ".sock"); }

}  // namespace qel::host::test
