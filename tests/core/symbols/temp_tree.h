// A temporary folder tree for tests that look at the real file system.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/temporary_files.h"

namespace qel::core::test {

class TempTree {
public:
    const std::filesystem::path& root() const { return folder_.path(); }
    std::string path(const std::string& relative) const { return (root() / relative).string(); }

    // Creates the file (and its folders) and returns its path.
    std::string file(const std::string& relative, std::time_t modified = 0) const {
        const std::filesystem::path p = root() / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "x\n";
        if (modified) touch(p.string(), modified);
        return p.string();
    }
    std::string folder(const std::string& relative) const {
        std::filesystem::create_directories(root() / relative);
        return (root() / relative).string();
    }
    static void touch(const std::string& path, std::time_t modified) {
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

private:
    system::TemporaryFolder folder_{"qelsym."};
};

// Changes the working folder for one test and puts it back.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

// The stored form a program file would carry: "\" separators.
inline std::string storedForm(std::string native) {
    for (char& c : native)
        if (c == '/') c = '\\';
    return native;
}

}  // namespace qel::core::test
