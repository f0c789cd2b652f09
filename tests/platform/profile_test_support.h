// A fresh folder per test with helpers to put and read a settings file's
// exact text.
#pragma once

#include "platform/system/temporary_files.h"
#include "tests/support/reachable_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qel::settings::testing {

// GoogleTest builds a new fixture object for each test, so no file carries over from one to the
// next. The helpers work through file(), which only forms a path and creates nothing.
class ProfileFolder : public ::testing::Test {
protected:
    std::string file(const std::string& name = "qelvar.ini") const {
        return (folder_.path() / name).string();
    }
    void putText(const std::string& text, const std::string& name = "qelvar.ini") const {
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before the caller goes on.
        std::ofstream(file(name), std::ios::binary) << text;
    }
    // A file that cannot be opened gives an empty string, as an empty file does.
    std::string text(const std::string& name = "qelvar.ini") const {
        std::ifstream in(file(name), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    qel::system::TemporaryFolder folder_ = qel::test::reachableTemporaryFolder("qelprofile");
};

}  // namespace qel::settings::testing
