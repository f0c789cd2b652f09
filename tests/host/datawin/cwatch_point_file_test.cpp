// The C watch's rows in the program's watch-point file, and the family's
// settings.
#include "cwatch_fixture.h"

#include "host/datawin/cwatch/cwatch_point_file.h"
#include "host/datawin/cwatch/cwatch_settings.h"

#include "core/api/in1.h"
#include "platform/settings/private_profile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;

class CwatchPointFileTest : public CwatchTest {
protected:
    void writeFile(const std::vector<std::pair<std::string, std::string>>& keys) {
        ASSERT_TRUE(settings::PrivateProfile(watchFile_).replaceSection(kCwatchPointSection, keys));
    }
    std::string saved(const char* key) const {
        return settings::PrivateProfile(watchFile_).getString(kCwatchPointSection, key, "<none>");
    }
};

TEST_P(CwatchPointFileTest, OnlyRootRowsAreSavedAndTheAsmSectionStays) {
    if (!loadProgram()) GTEST_SKIP() << "gcc -m32 is not usable here";
    ASSERT_TRUE(settings::PrivateProfile(watchFile_).putString("WatchPoint", "wp000", "MEM BYTE_ HEX x"));
    open(kCwatchWatch);
    for (const char* text : {"x", "s", "*(p)"}) ASSERT_TRUE(model().AddItem(text, kCwatchWatch));
    model().Expand(kCwatchWatch, 1, {});
    ASSERT_GT(model().list(kCwatchWatch).count(), 3);
    close(kCwatchWatch);
    EXPECT_EQ(saved("num of points"), "3");
    EXPECT_EQ(saved("cwp0"), "x");
    EXPECT_EQ(saved("cwp1"), "s");
    EXPECT_EQ(saved("cwp2"), "*(p)");
    EXPECT_EQ(settings::PrivateProfile(watchFile_).keyNames(kCwatchPointSection).size(), 4u);
    EXPECT_EQ(settings::PrivateProfile(watchFile_).getString("WatchPoint", "wp000", ""), "MEM BYTE_ HEX x");
    // The window opens on the file's rows again.
    open(kCwatchWatch);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x", "s", "*(p)"));
}

TEST_P(CwatchPointFileTest, ARefusedEntryIsSkippedNamedOnceAndKeptForTheNextSave) {
    if (!loadProgram()) GTEST_SKIP() << "gcc -m32 is not usable here";
    std::string longValue = "x";
    while (longValue.size() < 1500) longValue += "+0";
    writeFile({{"num of points", "5"}, {"cwp0", "x"}, {"cwp1", "a==b"}, {"cwp2", longValue}, {"cwp3", "b"},
               {"cwp4", "x +"}});
    open(kCwatchWatch);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x", longValue, "b"));
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("cwp1, cwp4"), std::string::npos) << boxes[0].text;
    ASSERT_TRUE(model().AddItem("a", kCwatchWatch));
    close(kCwatchWatch);
    EXPECT_EQ(saved("num of points"), "6");
    EXPECT_EQ(saved("cwp1"), longValue);
    EXPECT_EQ(saved("cwp2"), "b");
    EXPECT_EQ(saved("cwp3"), "a");
    EXPECT_EQ(saved("cwp4"), "a==b");
    EXPECT_EQ(saved("cwp5"), "x +");
}

TEST_P(CwatchPointFileTest, CountsThatLieListOnlyTheKeysThereAndReadTheRestAside) {
    if (!loadProgram()) GTEST_SKIP() << "gcc -m32 is not usable here";
    struct Case {
        const char* count;
        std::size_t listed;
    };
    const Case cases[] = {{"2", 2}, {"1", 1}, {"2000000000", 2}, {"-4", 0}, {"many", 0}, {"", 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.count);
        writeFile({{"num of points", row.count}, {"cwp0", "x"}, {"cwp1", "b"}, {"cwp7", "a"}});
        const auto entries = CwatchPointFile::read(watchFile_);
        EXPECT_EQ(entries.size(), 3u);
        EXPECT_EQ(std::size_t(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.listed(); })),
                  row.listed);
    }
    EXPECT_TRUE(CwatchPointFile::read((folder_.path() / "none.cwp").string()).empty());
}

// What the window cannot list (no or a lying count, a gap in the numbers,
// keys it does not know) is named once and written back after its rows,
// under a count that counts what was written.
TEST_P(CwatchPointFileTest, WhatTheFileHeldSurvivesTheSaveAtClosing) {
    if (!loadProgram()) GTEST_SKIP() << "gcc -m32 is not usable here";
    using Keys = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Keys file;
        std::vector<std::string> rows;
        const char* named;  // in the one message; null: no message
        Keys saved;
    };
    const Case cases[] = {
        {"no count", {{"cwp0", "x"}, {"cwp1", "b"}}, {}, "not counted by \"num of points\": cwp0, cwp1.",
         {{"num of points", "2"}, {"cwp0", "x"}, {"cwp1", "b"}}},
        {"a count that is no number", {{"num of points", "two"}, {"cwp0", "x"}}, {}, "cwp0.",
         {{"num of points", "1"}, {"cwp0", "x"}}},
        {"a count of one over three keys", {{"num of points", "1"}, {"cwp0", "x"}, {"cwp1", "b"}, {"cwp2", "a"}},
         {"x"}, "not counted by \"num of points\": cwp1, cwp2.",
         {{"num of points", "3"}, {"cwp0", "x"}, {"cwp1", "b"}, {"cwp2", "a"}}},
        {"a gap in the numbers", {{"num of points", "3"}, {"cwp0", "x"}, {"cwp2", "b"}, {"cwp3", "a"}}, {"x"},
         "after a missing key number: cwp2, cwp3.",
         {{"num of points", "3"}, {"cwp0", "x"}, {"cwp1", "b"}, {"cwp2", "a"}}},
        {"a count beyond the keys", {{"num of points", "5"}, {"cwp0", "x"}, {"cwp1", "b"}}, {"x", "b"}, nullptr,
         {{"num of points", "2"}, {"cwp0", "x"}, {"cwp1", "b"}}},
        {"a key the window does not know", {{"num of points", "1"}, {"cwp0", "x"}, {"note", "keep me"}}, {"x"},
         "keys that name no C watch point: note.", {{"num of points", "1"}, {"cwp0", "x"}, {"note", "keep me"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(settings::PrivateProfile(watchFile_).deleteSection(kCwatchPointSection));
        writeFile(c.file);
        const std::size_t before = ui_->callsOf(ui::UiCall::Kind::MessageBox).size();
        open(kCwatchWatch);
        EXPECT_EQ(rows(kCwatchWatch), c.rows);
        const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), before + (c.named ? 1 : 0));
        if (c.named) {
            EXPECT_THAT(boxes.back().text, ::testing::HasSubstr(c.named));
            EXPECT_THAT(boxes.back().text, ::testing::HasSubstr(watchFile_));
        }
        close(kCwatchWatch);
        Keys saved;
        const settings::PrivateProfile profile(watchFile_);
        for (const auto& key : profile.keyNames(kCwatchPointSection))
            saved.emplace_back(key, profile.getString(kCwatchPointSection, key));
        EXPECT_EQ(saved, c.saved);
    }
}

TEST_P(CwatchPointFileTest, AReloadSavesTheOldProgramsRowsAndLoadsTheNewOnes) {
    if (!loadProgram()) GTEST_SKIP() << "gcc -m32 is not usable here";
    auto& watch = open(kCwatchWatch);
    ASSERT_TRUE(model().AddItem("x", kCwatchWatch));
    watch.OnUpdate(1034);
    EXPECT_EQ(saved("cwp0"), "x");
    const std::string first = watchFile_;
    watchFile_ = (folder_.path() / "other.cwp").string();
    writeFile({{"num of points", "1"}, {"cwp0", "b"}});
    watch.OnUpdate(1010);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("b"));
    EXPECT_EQ(settings::PrivateProfile(first).getString(kCwatchPointSection, "cwp0", ""), "x");
}

TEST_P(CwatchPointFileTest, SettingsReadBackWithTheirLimits) {
    ASSERT_TRUE(connect({}));
    struct Case {
        const char* colour;
        const char* sampling;
        std::int32_t period;
        bool coloursRead;
    };
    const Case cases[] = {
        {"ff,ff00,0,ff,0,ffffff", "10001", 10001, true},
        {"ff,zz,0,ff,0,ffffff", "5", 10, false},
        {"", "250", 250, false},
        {"1,2,3,4,5", "abc", 0, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.colour);
        std::ofstream(profile_) << "[CWatchCo Window]\nColor=" << row.colour << "\nSampling=" << row.sampling
                                << "\nRamMontorEnable=1\n";
        CwatchModel fresh(coreFunctions(), recordingErrors(), {});
        LoadCwatchSettings(fresh);
        EXPECT_TRUE(fresh.ramMonitorEnabled);
        EXPECT_EQ(fresh.samplingPeriod, row.period ? row.period : fresh.defaultSamplingPeriod());
        const AccessColours defaults{0x000000, 0x00FF00, 0x000000, 0x0000FF, 0x000000, 0xFFFFFF};
        const AccessColours stored{0xff, 0xff00, 0, 0xff, 0, 0xffffff};
        EXPECT_EQ(fresh.colours, row.coloursRead ? stored : defaults);
    }
    CwatchModel saved(coreFunctions(), recordingErrors(), {});
    saved.colours = {1, 2, 3, 4, 5, 6};
    saved.samplingPeriod = 300;
    SaveCwatchSettings(saved);
    const settings::PrivateProfile profile(profile_);
    EXPECT_EQ(profile.getString(kCwatchSettingsSection, "Color", ""), "1,2,3,4,5,6");
    EXPECT_EQ(profile.getString(kCwatchSettingsSection, "Sampling", ""), "300");
    EXPECT_EQ(profile.getString(kCwatchSettingsSection, "RamMontorEnable", ""), "0");
}

TEST_P(CwatchPointFileTest, TheStoredRamMonitorAreaIsSetOnlyAtStartUp) {
    ASSERT_TRUE(connect({}));
    std::uint32_t before = 0;
    if (IN1_Get_rram_area(&before) != 1) GTEST_SKIP() << "the target has no RAM monitor";
    const std::uint32_t stored = before + 0x100;
    std::ofstream(profile_) << "[CWatchCo Window]\nRAMAREA=" << stored << "\n";
    CwatchModel fresh(coreFunctions(), recordingErrors(), {});
    LoadCwatchSettings(fresh);
    RestoreCwatchRamArea(fresh, false);
    std::uint32_t area = 0;
    ASSERT_EQ(IN1_Get_rram_area(&area), 1);
    EXPECT_EQ(area, before);
    RestoreCwatchRamArea(fresh, true);
    ASSERT_EQ(IN1_Get_rram_area(&area), 1);
    EXPECT_EQ(area, stored);
}

INSTANTIATE_TEST_SUITE_P(Links, CwatchPointFileTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
