// The profile helpers against real settings files.
#include "host/frame/profile/profile_functions.h"
#include "platform/settings/private_profile.h"
#include "tests/host/host_fixture.h"

#include <array>

namespace qel::host::test {
namespace {

using ProfileFunctions = HostTest;

// A null file name selects the application's own settings file. The same section and key also go
// to a second file, so a mix-up between the two would show in the values read back.
TEST_F(ProfileFunctions, ReadsTheApplicationFileOrTheOneGiven) {
    ASSERT_TRUE(AfxWriteProfileString("Setting", "Name", "value", nullptr));
    ASSERT_TRUE(AfxWriteProfileInt("Setting", "Count", -12, nullptr));
    const auto other = folder_.path() / "other.ini";
    ASSERT_TRUE(AfxWriteProfileString("Setting", "Name", "elsewhere", other.c_str()));
    EXPECT_EQ(AfxGetProfileString("setting", "NAME", "none"), "value");
    EXPECT_EQ(AfxGetProfileString("Setting", "Missing", "none"), "none");
    // The getter returns an unsigned number, so the stored -12 comes back wrapped and the cast
    // restores its sign.
    EXPECT_EQ(static_cast<int>(AfxGetProfileInt("Setting", "Count", 0, nullptr)), -12);
    // Six bytes leave room for five characters and the terminator: "elsewhere" is cut to "elsew",
    // and the returned 5 leaves the terminator out.
    char buffer[6];
    EXPECT_EQ(AfxGetProfileString("Setting", "Name", "", buffer, sizeof buffer, other.c_str()), 5u);
    EXPECT_STREQ(buffer, "elsew");
    EXPECT_EQ(AfxGetProfileString("Setting", "Name", "", buffer, sizeof buffer, nullptr), 5u);
    EXPECT_STREQ(buffer, "value");
}

// Reading stops at the first character that is no decimal digit: "12ab" gives 12 and "0x10" gives
// 0. The default 7 stands in for a missing key only, not for odd text.
TEST_F(ProfileFunctions, IntegersAreTheLeadingDecimalDigits) {
    settings::PrivateProfile(profile_).putString("S", "Mixed", "12ab");
    settings::PrivateProfile(profile_).putString("S", "Hex", "0x10");
    EXPECT_EQ(AfxGetProfileInt("S", "Mixed", 7, nullptr), 12u);
    EXPECT_EQ(AfxGetProfileInt("S", "Hex", 7, nullptr), 0u);
    EXPECT_EQ(AfxGetProfileInt("S", "Missing", 7, nullptr), 7u);
}

TEST_F(ProfileFunctions, NullKeyRemovesTheSectionAndNullValueTheKey) {
    AfxWriteProfileString("Gone", "A", "1", nullptr);
    AfxWriteProfileString("Kept", "A", "1", nullptr);
    AfxWriteProfileString("Kept", "B", "2", nullptr);
    EXPECT_TRUE(AfxWriteProfileString("Gone", nullptr, nullptr, nullptr));
    EXPECT_TRUE(AfxWriteProfileString("Kept", "A", nullptr, nullptr));
    settings::PrivateProfile file(profile_);
    EXPECT_FALSE(file.find("Gone", "A"));
    EXPECT_FALSE(file.find("Kept", "A"));
    EXPECT_EQ(file.find("Kept", "B"), "2");
}

TEST_F(ProfileFunctions, StructuresRoundTripWithTheirChecksum) {
    const std::array<std::uint8_t, 4> written{0x01, 0xFF, 0x80, 0x7F};
    ASSERT_TRUE(AfxWriteProfileStruct("S", "Block", written.data(), written.size(), nullptr));
    // The last byte is the low byte of the sum of the data: 01 + FF + 80 + 7F = 1FF, stored as FF.
    EXPECT_EQ(settings::PrivateProfile(profile_).find("S", "Block"), "01FF807FFF");
    std::array<std::uint8_t, 4> read{};
    EXPECT_TRUE(AfxGetProfileStruct("S", "Block", read.data(), read.size(), nullptr));
    EXPECT_EQ(read, written);

    // Three bytes are asked for where four are stored, and the size must match exactly.
    std::array<std::uint8_t, 3> wrongSize{};
    EXPECT_FALSE(AfxGetProfileStruct("S", "Block", wrongSize.data(), wrongSize.size(), nullptr));
    // The data is intact but the checksum is 00 instead of FF.
    settings::PrivateProfile(profile_).putString("S", "Block", "01FF807F00");
    EXPECT_FALSE(AfxGetProfileStruct("S", "Block", read.data(), read.size(), nullptr));
    // Here the checksum digits stay FF and a G, which is no hex digit, spoils the data.
    settings::PrivateProfile(profile_).putString("S", "Block", "01FG807FFF");
    EXPECT_FALSE(AfxGetProfileStruct("S", "Block", read.data(), read.size(), nullptr));
}

// The result is 1 for a pattern with a match, even an empty file, and for a folder; an unmatched
// pattern and an empty name give 0.
TEST_F(ProfileFunctions, FileTestsTakePatternsAndFolders) {
    writeFile("target.def", "");
    EXPECT_EQ(AfxIsFileExist((folder_.path() / "*.def").c_str()), 1);
    EXPECT_EQ(AfxIsFileExist((folder_.path() / "*.mcu").c_str()), 0);
    EXPECT_EQ(AfxIsFileExist(folder_.path().c_str()), 1);
    EXPECT_EQ(AfxIsFileExist(""), 0);
    EXPECT_EQ(AfxGetModuleDirectory(), std::filesystem::path(QELVAR_BIN_DIR).string());
}

}  // namespace
}  // namespace qel::host::test
