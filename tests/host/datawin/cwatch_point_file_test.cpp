// The C watch's rows in the program's watch-point file, and the family's
// settings.
#include "cwatch_fixture.h"

#include "host/datawin/cwatch/cwatch_point_file.h"
#include "host/datawin/cwatch/cwatch_settings.h"

#include "core/api/in1.h"
#include "platform/settings/private_profile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;

// Tests the watch-point file by way of the window: opening it reads the file named by watchFile_,
// closing it writes the rows back. The helpers go to the same file directly, so that a test can
// prepare it before an open and look at it after a close.
class CwatchPointFileTest : public CwatchTest {
protected:
    // Replaces the whole section, so keys that an earlier table row wrote do not stay behind for
    // the next.
    void writeFile(const std::vector<std::pair<std::string, std::string>>& keys) {
        ASSERT_TRUE(settings::PrivateProfile(watchFile_).replaceSection(kCwatchPointSection, keys));
    }
    std::string saved(const char* key) const {
        return settings::PrivateProfile(watchFile_).getString(kCwatchPointSection, key, "<none>");
    }
};

TEST_P(CwatchPointFileTest, OnlyRootRowsAreSavedAndTheAsmSectionStays) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    // An entry of the assembler watch in the same file. The save must rewrite its own section
    // without touching this one.
    ASSERT_TRUE(settings::PrivateProfile(watchFile_).putString("WatchPoint", "wp000", "MEM BYTE_ HEX x"));
    open(kCwatchWatch);
    for (const char* text : {"x", "s", "*(p)"}) ASSERT_TRUE(model().AddItem(text, kCwatchWatch));
    model().Expand(kCwatchWatch, 1, {});
    // Makes sure that child rows are in the list when the window closes. Otherwise the saved count
    // of 3 would prove nothing about leaving them out.
    ASSERT_GT(model().list(kCwatchWatch).count(), 3);
    close(kCwatchWatch);
    EXPECT_EQ(saved("num of points"), "3");
    EXPECT_EQ(saved("cwp0"), "x");
    EXPECT_EQ(saved("cwp1"), "s");
    EXPECT_EQ(saved("cwp2"), "*(p)");
    // The count and three entries. A saved child row would show up here as a fifth key.
    EXPECT_EQ(settings::PrivateProfile(watchFile_).keyNames(kCwatchPointSection).size(), 4u);
    EXPECT_EQ(settings::PrivateProfile(watchFile_).getString("WatchPoint", "wp000", ""), "MEM BYTE_ HEX x");
    // The window opens on the file's rows again.
    open(kCwatchWatch);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x", "s", "*(p)"));
}

TEST_P(CwatchPointFileTest, ARefusedEntryIsSkippedNamedOnceAndKeptForTheNextSave) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    // The text grows by two characters from 1 to 1501. That is far past the 255 allowed when
    // typing, yet the file's entry must load and be saved in full.
    std::string longValue = "x";
    while (longValue.size() < 1500) longValue += "+0";
    writeFile({{"num of points", "5"}, {"cwp0", "x"}, {"cwp1", "a==b"}, {"cwp2", longValue}, {"cwp3", "b"},
               {"cwp4", "x +"}});
    open(kCwatchWatch);
    // The refused cwp1 and cwp4 leave no gap: the accepted entries follow one another in the order
    // of the file.
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x", longValue, "b"));
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("cwp1, cwp4"), std::string::npos) << boxes[0].text;
    // The added row becomes the fourth of the window's own, cwp0 to cwp3. The two refused texts
    // then move to cwp4 and cwp5, and the count of 6 includes them.
    ASSERT_TRUE(model().AddItem("a", kCwatchWatch));
    close(kCwatchWatch);
    EXPECT_EQ(saved("num of points"), "6");
    EXPECT_EQ(saved("cwp1"), longValue);
    EXPECT_EQ(saved("cwp2"), "b");
    EXPECT_EQ(saved("cwp3"), "a");
    EXPECT_EQ(saved("cwp4"), "a==b");
    EXPECT_EQ(saved("cwp5"), "x +");
    // The message says what becomes of them, and comes once per file, not at
    // every open or program load.
    EXPECT_THAT(boxes[0].text, ::testing::HasSubstr("after its own entries, numbered on from them"));
    EXPECT_THAT(boxes[0].text, ::testing::Not(::testing::HasSubstr("stay in the file as they are")));
    open(kCwatchWatch);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x", longValue, "b", "a"));
    // The count of boxes is still 1, although this open read the two refused entries again.
    EXPECT_EQ(ui_->callsOf(ui::UiCall::Kind::MessageBox).size(), 1u);
    close(kCwatchWatch);
    EXPECT_EQ(saved("cwp4"), "a==b");
}

// A load and a save leave the file as it was, byte for byte, but for the
// count and the entries the window owns.
TEST_P(CwatchPointFileTest, ALoadAndASaveKeepEverythingButTheEntriesAsTheFileHeldIt) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    // Read in binary mode, so that line ends and stray carriage returns are compared as they are.
    const auto text = [this] {
        std::ifstream in(watchFile_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Case {
        const char* what;
        std::string file;
        std::string saved;  // after the window gained row "b" at its end
    };
    // First a carriage return inside a value and a line without a key, then a repeated count,
    // comments and a second section whose name differs in case, and last quoted values with CRLF
    // ends. In the middle case the first count goes from 1 to 2 while the later NUM OF POINTS=9
    // stays.
    const Case cases[] = {
        {"lines the writer refuses", "[CWatch Window]\nnum of points=2\ncwp0=x\ncwp1=a==b\rc\n=no name\n",
         "[CWatch Window]\nnum of points=3\ncwp0=x\ncwp1=b\ncwp2=a==b\rc\n=no name\n"},
        {"what the save does not own",
         "; top\n[CWatch Window]\n; mine\nnum of points=1\ncwp0=x\nNUM OF POINTS=9\nnote=1\n\n"
         "[WatchPoint]\nwp000=MEM BYTE_ HEX A\r\r\n[cwatch window]\ncwp0=second\n",
         "; top\n[CWatch Window]\n; mine\nnum of points=2\ncwp0=x\ncwp1=b\nNUM OF POINTS=9\nnote=1\n\n"
         "[WatchPoint]\nwp000=MEM BYTE_ HEX A\r\r\n[cwatch window]\ncwp0=second\n"},
        {"values that read without their blanks and quotes",
         "[CWatch Window]\r\nnum of points=2\r\ncwp0=x\r\ncwp1=\" x +\"\r\nx=\" y \"\r\n",
         "[CWatch Window]\r\nnum of points=3\r\ncwp0=x\r\ncwp1=b\r\ncwp2=\" x +\"\r\nx=\" y \"\r\n"},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        // Pointing watchFile_ at a new name makes the next open read that file. Each case gets its
        // own, so nothing remembered about one file carries over to the next.
        watchFile_ = (folder_.path() / ("kept" + std::to_string(n) + ".cwp")).string();
        { std::ofstream(watchFile_, std::ios::binary) << c.file; }
        open(kCwatchWatch);
        EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x"));
        close(kCwatchWatch);
        // The first round changes no row and must give back identical bytes, although the file
        // holds lines that the window refuses or does not know.
        EXPECT_EQ(text(), c.file) << "a save of what was loaded changes nothing";
        open(kCwatchWatch);
        ASSERT_TRUE(model().AddItem("b", kCwatchWatch));
        close(kCwatchWatch);
        // The new row takes cwp1. In the two cases with a refused cwp1, that entry moves on to
        // cwp2 with its raw text unchanged, quotes included.
        EXPECT_EQ(text(), c.saved);
        open(kCwatchWatch);
        EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x", "b"));
        close(kCwatchWatch);
        // front() is evaluated only when the check fails, so an empty list is never asked for its
        // first element.
        EXPECT_TRUE(refusals_.empty()) << refusals_.front();
    }
}

// A second line of a row's key is never shown: it is named at the load and
// gone at the save, so that deleting the row the user saw does not bring the
// hidden line up as a row at the next load.
TEST_P(CwatchPointFileTest, ASecondLineOfAKeyIsNamedAndDoesNotComeBackAfterItsRowIsDeleted) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    { std::ofstream(watchFile_, std::ios::binary) << "[CWatch Window]\nnum of points=2\ncwp0=x\ncwp1=b\ncwp1=a\n"; }
    // Two lines carry the key cwp1. The first, b, becomes the row, and the second, a, is only
    // named in the message.
    auto& watch = open(kCwatchWatch);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x", "b"));
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text, ::testing::HasSubstr("second lines of a key already read: cwp1."));
    watch.press(1);
    watch.key(CwatchViewModel::Key::Delete);
    ASSERT_THAT(rows(kCwatchWatch), ElementsAre("x"));
    close(kCwatchWatch);
    std::ifstream in(watchFile_, std::ios::binary);
    // Both cwp1 lines are gone. Had the second been kept, it would now be the file's only cwp1 and
    // would load as a row.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[CWatch Window]\nnum of points=1\ncwp0=x\n");
    open(kCwatchWatch);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x"));
    close(kCwatchWatch);
}

// A failed save is named once, error 1802 with the reason of the call that
// failed, which later calls of the save must not change.
TEST_P(CwatchPointFileTest, AFailedSaveGivesOneError1802WithTheReasonOfTheCallThatFailed) {
    // This test makes its own model with recording error functions, so that it can see the number
    // and the detail text together.
    std::vector<std::string> shown;
    DialogErrors errors;
    errors.show = [&](int number) { shown.push_back("error " + std::to_string(number)); };
    errors.showDetail = [&](int number, const std::string& detail) {
        shown.push_back("error " + std::to_string(number) + " " + detail);
    };
    CwatchModel watch(coreFunctions(), errors, [] { return 0u; });
    const auto folder = folder_.path() / "folder.cwp";
    // A folder under the file's name makes the save fail without depending on access rights.
    std::filesystem::create_directory(folder);
    watch.SaveWatchPoints(folder.string());
    // Comparing the whole list shows both that the reason is the first failure's and that nothing
    // further was reported.
    EXPECT_THAT(shown, ElementsAre("error 1802 " + folder.string() + ": a folder, not a file"));
    EXPECT_TRUE(ui_->callsOf(ui::UiCall::Kind::MessageBox).empty()) << "a second box for the same save";
}

TEST_P(CwatchPointFileTest, CountsThatLieListOnlyTheKeysThereAndReadTheRestAside) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    struct Case {
        const char* count;
        std::size_t listed;
    };
    // The count is an upper bound and listing stops at the first missing number: with 2000000000
    // it ends at the absent cwp2, giving 2. A negative count, a word or an empty value lists
    // nothing.
    const Case cases[] = {{"2", 2}, {"1", 1}, {"2000000000", 2}, {"-4", 0}, {"many", 0}, {"", 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.count);
        writeFile({{"num of points", row.count}, {"cwp0", "x"}, {"cwp1", "b"}, {"cwp7", "a"}});
        const auto entries = CwatchPointFile::read(watchFile_);
        // Entries that are not listed are still returned, cwp7 among them. The save relies on this
        // to write them back.
        EXPECT_EQ(entries.size(), 3u);
        EXPECT_EQ(std::size_t(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.listed(); })),
                  row.listed);
    }
    // A file that does not exist gives no entries.
    EXPECT_TRUE(CwatchPointFile::read((folder_.path() / "none.cwp").string()).empty());
}

// What the window cannot list (no or a lying count, a gap in the numbers,
// keys it does not know) is named once and written back after its rows,
// under a count that counts what was written.
TEST_P(CwatchPointFileTest, WhatTheFileHeldSurvivesTheSaveAtClosing) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    using Keys = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Keys file;
        std::vector<std::string> rows;
        const char* named;  // in the one message; null: no message
        Keys saved;
    };
    // The saved keys follow from two steps: the rows first, then the entries put aside, all
    // numbered from 0. With a gap, cwp0, cwp2 and cwp3 become cwp0, cwp1 and cwp2. A count of 5
    // over two keys loses nothing, so it is corrected to 2 without a message.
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
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        // A file of its own each: the window names a file's entries once.
        watchFile_ = (folder_.path() / ("case" + std::to_string(n) + ".cwp")).string();
        writeFile(c.file);
        // The recorded boxes add up over the loop, so a case is judged by how many it added.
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
        // Collected in the order of the file. The comparison therefore also fails when the right
        // keys are written in another order.
        Keys saved;
        const settings::PrivateProfile profile(watchFile_);
        for (const auto& key : profile.keyNames(kCwatchPointSection))
            saved.emplace_back(key, profile.getString(kCwatchPointSection, key));
        EXPECT_EQ(saved, c.saved);
    }
}

// A reload comes in two updates: 1034 saves the rows while the old file name still holds, and 1010
// loads from the new one. The name has to change between the two, or the old rows would go into
// the new program's file.
TEST_P(CwatchPointFileTest, AReloadSavesTheOldProgramsRowsAndLoadsTheNewOnes) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& watch = open(kCwatchWatch);
    ASSERT_TRUE(model().AddItem("x", kCwatchWatch));
    watch.OnUpdate(1034);
    EXPECT_EQ(saved("cwp0"), "x");
    // A copy, since watchFile_ itself is given the new name next.
    const std::string first = watchFile_;
    watchFile_ = (folder_.path() / "other.cwp").string();
    writeFile({{"num of points", "1"}, {"cwp0", "b"}});
    watch.OnUpdate(1010);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("b"));
    // Loading the new rows must not have written them over the old program's entry.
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
    // A period below 10 is raised to 10, and one that is no number gives the default, marked here
    // by 0. Colours are read as six hexadecimal values and taken all or none: one bad value, or
    // five instead of six, keeps every default.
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
        // A new model for each case, so that no colour or period of the last one passes for a
        // default.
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
    // The flag was left unset in this model. It is written as "0" rather than left out of the
    // file.
    EXPECT_EQ(profile.getString(kCwatchSettingsSection, "RamMontorEnable", ""), "0");
}

TEST_P(CwatchPointFileTest, TheStoredRamMonitorAreaIsSetOnlyAtStartUp) {
    ASSERT_TRUE(connect({}));
    std::uint32_t before = 0;
    // The call answers 1 on success. Without the monitor there is no area to compare, so the test
    // is skipped, not failed.
    if (IN1_Get_rram_area(&before) != 1) GTEST_SKIP() << "the target has no RAM monitor";
    // Moved by 0x100 from the present area, so that setting it can be told from leaving it alone.
    const std::uint32_t stored = before + 0x100;
    std::ofstream(profile_) << "[CWatchCo Window]\nRAMAREA=" << stored << "\n";
    CwatchModel fresh(coreFunctions(), recordingErrors(), {});
    LoadCwatchSettings(fresh);
    // With false the stored area is left unused, and the target must still report the old one. The
    // same call with true then writes it.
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
