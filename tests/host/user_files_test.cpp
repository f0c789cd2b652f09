// The folder of the files the desktop keeps for its user, over real folders:
// the one "DefaultSavePath" names, else the settings file's own; a file kept
// in the program's folder is read only while the user's folder has none.
#include "host/frame/profile/user_files.h"

#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;

class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& folder : {settings_, saved_, program_}) fs::create_directories(folder);
    }
    // The profile, with "DefaultSavePath" when given.
    fs::path profile(const std::optional<std::string>& savePath) const {
        const fs::path file = settings_ / "qelvar.ini";
        std::ofstream out(file, std::ios::trunc);
        out << "[Setting]\nNextHide=1\n";
        if (savePath) out << "[OTHER]\nDefaultSavePath=" << *savePath << "\n";
        return file;
    }

    system::TemporaryFolder root_{"qelvar-user-files-"};
    fs::path settings_ = root_.path() / "settings";
    fs::path saved_ = root_.path() / "saved";
    fs::path program_ = root_.path() / "bin";
};

TEST_F(UserFilesTest, TheSavePathElseTheSettingsFoldersOwnIsWhereFilesAreWritten) {
    struct Case {
        const char* what;
        std::optional<std::string> savePath;
        fs::path file;
    };
    const Case cases[] = {
        {"no save path", std::nullopt, settings_ / "ScrHist.lst"},
        {"an empty save path", std::string(), settings_ / "ScrHist.lst"},
        {"a save path", saved_.string(), saved_ / "ScrHist.lst"},
        {"a save path ending in a slash", saved_.string() + "/", saved_ / "ScrHist.lst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = profile(c.savePath);
        EXPECT_EQ(userFileToWrite(file, "ScrHist.lst").lexically_normal(), c.file);
        // Nothing kept anywhere: reading looks where writing goes.
        EXPECT_EQ(userFileToRead(file, program_, "ScrHist.lst").lexically_normal(), c.file);
    }
    EXPECT_EQ(userFileToWrite(profile(std::nullopt), "/elsewhere/keys.sck"), "/elsewhere/keys.sck");
}

// What an earlier version wrote beside the programs is still the user's
// until the user's folder holds its own; a named save path never falls back.
TEST_F(UserFilesTest, AFileKeptInTheProgramFolderIsReadUntilTheUsersFolderHasOne) {
    std::ofstream(program_ / "userkey.sck") << "kept";
    const fs::path empty = profile(std::string());
    EXPECT_EQ(userFileToRead(empty, program_, "userkey.sck"), program_ / "userkey.sck");
    EXPECT_EQ(keptInProgramFolder(empty, program_, "userkey.sck"), program_ / "userkey.sck");
    EXPECT_EQ(userFileToWrite(empty, "userkey.sck"), settings_ / "userkey.sck");
    EXPECT_EQ(keptInProgramFolder(empty, program_, "other.sck"), std::nullopt);

    EXPECT_EQ(userFileToRead(profile(saved_.string()), program_, "userkey.sck"), saved_ / "userkey.sck");

    profile(std::string());
    std::ofstream(settings_ / "userkey.sck") << "mine";
    EXPECT_EQ(userFileToRead(empty, program_, "userkey.sck"), settings_ / "userkey.sck");
    EXPECT_EQ(keptInProgramFolder(empty, program_, "userkey.sck"), std::nullopt);
}

}  // namespace
}  // namespace qel::host::test
