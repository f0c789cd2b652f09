// The folder of the files the desktop keeps for its user, over real folders:
// the one "DefaultSavePath" names, else the settings file's own; a file kept
// by an earlier version, in the per-user settings folder or the program's
// folder, is read only while the user's folder has none.
#include "host/frame/profile/user_files.h"

#include "platform/system/temporary_files.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;

class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& folder : {settings_, saved_, program_, config_ / "qelvar"}) fs::create_directories(folder);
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
    // The per-user settings folder, with nothing in it but what a test puts.
    fs::path config_ = root_.path() / "config";
    qel::test::ScopedEnvironment configHome_{"XDG_CONFIG_HOME", config_.c_str()};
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
    EXPECT_EQ(keptByEarlierVersion(empty, program_, "userkey.sck"), program_ / "userkey.sck");
    EXPECT_EQ(userFileToWrite(empty, "userkey.sck"), settings_ / "userkey.sck");
    EXPECT_EQ(keptByEarlierVersion(empty, program_, "other.sck"), std::nullopt);

    EXPECT_EQ(userFileToRead(profile(saved_.string()), program_, "userkey.sck"), saved_ / "userkey.sck");

    profile(std::string());
    std::ofstream(settings_ / "userkey.sck") << "mine";
    EXPECT_EQ(userFileToRead(empty, program_, "userkey.sck"), settings_ / "userkey.sck");
    EXPECT_EQ(keptByEarlierVersion(empty, program_, "userkey.sck"), std::nullopt);
}

// Started with settings of its own elsewhere ("-INITDIR"), a user still has
// what an earlier version kept in the per-user settings folder (the script
// window's history), ahead of the program's folder, until the settings'
// folder has its own.
TEST_F(UserFilesTest, AFileKeptInThePerUserSettingsFolderIsReadUntilTheSettingsFolderHasOne) {
    const fs::path perUser = config_ / "qelvar";
    const fs::path elsewhere = profile(std::nullopt);
    struct Case {
        const char* what;
        std::vector<fs::path> kept;  // the files there are
        fs::path profile;
        std::optional<fs::path> read;  // keptByEarlierVersion()
    };
    const Case cases[] = {
        {"only in the per-user folder", {perUser / "ScrHist.lst"}, elsewhere, perUser / "ScrHist.lst"},
        {"there and in the program's folder", {perUser / "ScrHist.lst", program_ / "ScrHist.lst"}, elsewhere,
         perUser / "ScrHist.lst"},
        {"the settings' folder has its own", {perUser / "ScrHist.lst", settings_ / "ScrHist.lst"}, elsewhere,
         std::nullopt},
        {"the settings are in the per-user folder", {perUser / "ScrHist.lst"}, perUser / "qelvar.ini",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& folder : {perUser, program_, settings_}) fs::remove(folder / "ScrHist.lst");
        for (const fs::path& file : c.kept) std::ofstream(file) << "old\n";
        EXPECT_EQ(keptByEarlierVersion(c.profile, program_, "ScrHist.lst"), c.read);
        EXPECT_EQ(userFileToRead(c.profile, program_, "ScrHist.lst"),
                  c.read.value_or(c.profile.parent_path() / "ScrHist.lst"));
        EXPECT_EQ(userFileToWrite(c.profile, "ScrHist.lst"), c.profile.parent_path() / "ScrHist.lst");
    }
    // A named save path is where the user's files are, and nothing else.
    EXPECT_EQ(userFileToRead(profile(saved_.string()), program_, "ScrHist.lst"), saved_ / "ScrHist.lst");
}

}  // namespace
}  // namespace qel::host::test
