/*
 * Checks the rules behind the Customize sheet on plain values. The free functions that parse
 * numbers, split search paths, move list selections and step spins run from tables of cases. The
 * sheet's pages run in a fixture that loads the two libraries, starts a small settings file and
 * points both the application and the core at it. A sheet test calls show to get a page, edits its
 * public fields, then calls leave, which answers the number of a refused field or nullopt, or
 * accept, which stores the values. Results are read back from the same file, the application's
 * lists or the core.
 */
#include "host/frame/controls/spin_value.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/customize/customize_checks.h"
#include "host/frame/customize/customize_pages.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/templates/recent_downloads.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/loaded_library.h"
#include "tests/support/file_contents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace qel::host::customize::test {
namespace {

using qel::test::fileContents;

TEST(TypedNumber, DigitsOnlyWithinTheRange) {
    struct Case {
        const char* text;
        int low;
        int high;
        // When set, a zero must be written as the single digit: "0" gives 0 but "00" gives
        // nothing. When clear, leading zeros pass, so "08" gives 8.
        bool zeroOnlyAsZero;
        std::optional<int> value;
    };
    // Blanks around the digits are ignored, while a letter, a sign or an empty text gives nothing.
    // 99999999999 does not fit 32 bits and must be refused, not wrapped into the range.
    const Case cases[] = {
        {"08", 1, 16, false, 8},     {" 16 ", 1, 16, false, 16}, {"0", 1, 16, false, std::nullopt},
        {"17", 1, 16, false, std::nullopt}, {"1a", 1, 16, false, std::nullopt}, {"", 1, 16, false, std::nullopt},
        {"-1", 0, 100, true, std::nullopt}, {"0", 0, 100, true, 0}, {"00", 0, 100, true, std::nullopt},
        {"100", 0, 100, true, 100}, {"30001", 0, 30000, false, std::nullopt}, {"99999999999", 0, 30000, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typedNumber(c.text, c.low, c.high, c.zeroOnlyAsZero), c.value) << "'" << c.text << "'";
    }
}

TEST(SearchPath, PiecesAndLimits) {
    // An empty text means no folders at all, not one folder with an empty name.
    EXPECT_EQ(splitSearchPath(""), std::vector<std::string>{});
    // Blanks belong to the name, and a closing semicolon yields one more, empty piece: two folders
    // and a trailing separator make three.
    EXPECT_EQ(splitSearchPath("/a;/b c;"), (std::vector<std::string>{"/a", "/b c", ""}));
    EXPECT_EQ(joinSearchPath({"/a", "/b c"}), std::optional<std::string>("/a;/b c"));
    // A folder holding the separator cannot be joined, because splitting the result would give two
    // folders instead of one.
    EXPECT_EQ(joinSearchPath({"/a;b"}), std::nullopt);
    EXPECT_EQ(joinSearchPath({std::string(4095, 'x')}), std::optional<std::string>(std::string(4095, 'x')));
    // The separator counts towards the limit of 4095 bytes: 2048 + 1 + 2047 is 4096, one too many,
    // though the two names alone would fit.
    EXPECT_EQ(joinSearchPath({std::string(2048, 'x'), std::string(2047, 'y')}), std::nullopt) << "4096 bytes";
}

TEST(ListKeys, PagesOfTenThatStopAtTheEnds) {
    using Selection = std::optional<std::size_t>;
    struct Case {
        ListKey key;
        Selection selected;
        std::size_t count;
        Selection moved;
    };
    // Without a selection Page Down counts from before the first row, so it lands on 9. From 19 it
    // would reach 29 and stops at 24, the last of 25. A selection past the end, 30 of 25, is
    // pulled back to 24. Up leaves an absent selection absent, while Down starts at row 0. An
    // empty list has nothing to select.
    const Case cases[] = {
        {ListKey::PageDown, std::nullopt, 25, 9}, {ListKey::PageDown, 9, 25, 19},
        {ListKey::PageDown, 19, 25, 24},          {ListKey::PageUp, 24, 25, 14},
        {ListKey::PageUp, 5, 25, 0},              {ListKey::PageUp, std::nullopt, 25, 0},
        {ListKey::Home, 12, 25, 0},               {ListKey::End, 3, 25, 24},
        {ListKey::Up, 0, 25, 0},                  {ListKey::Up, 7, 25, 6},
        {ListKey::Up, std::nullopt, 25, std::nullopt},
        {ListKey::Down, std::nullopt, 25, 0},     {ListKey::Down, 24, 25, 24},
        {ListKey::Down, 30, 25, 24},              {ListKey::PageDown, std::nullopt, 3, 2},
        {ListKey::Down, std::nullopt, 0, std::nullopt}, {ListKey::End, std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(movedSelection(c.key, c.selected, c.count), c.moved)
            << int(c.key) << " from " << (c.selected ? int(*c.selected) : -1) << " of " << c.count;
    }
}

// The spins of the number fields: each press steps the field's number and
// stays inside the range; a field holding no number steps from the value the
// spin knew last.
TEST(SpinStep, TheFieldsNumberStepsWithinTheRange) {
    struct Case {
        const char* text;
        // The number the spin falls back on when the text cannot be read: "1a" with 4 here and one
        // step down gives 3.
        int last;
        SpinRange range;
        int steps;
        int value;
    };
    // The step comes first and the limit after it: "17" in 1 to 16 stepped down gives 16, and "32"
    // stepped up by 3 stays 32. A signed text counts as no number, so "-3" steps from 4 to 5, and
    // 2147483647 does too, so the step starts at 30 and gives 31. A range given as 32 to 1 works
    // like 1 to 32. Stepping from INT32_MAX or INT32_MIN must stop there instead of overflowing.
    const Case cases[] = {
        {"100", 10, {0, 100}, -1, 99},      {"100", 10, {0, 100}, 1, 100},    {"0", 10, {0, 100}, -1, 0},
        {" 7 ", 10, {0, 100}, 1, 8},        {"08", 4, {1, 16}, 1, 9},         {"16", 4, {1, 16}, 1, 16},
        {"1", 4, {1, 16}, -1, 1},           {"17", 4, {1, 16}, -1, 16},       {"0", 4, {1, 16}, 1, 1},
        {"", 4, {1, 16}, 1, 5},             {"1a", 4, {1, 16}, -1, 3},        {"-3", 4, {1, 16}, 1, 5},
        {"30000", 0, {0, 30000}, 1, 30000}, {"30000", 0, {0, 30000}, -1, 29999},
        {"9999", 0, {0, 30000}, 1, 10000},  {"2147483647", 30, {0, 30000}, 1, 31},
        {"99999999999", 8, {1, 32}, 1, 9},  {"32", 8, {1, 32}, 3, 32},        {"5", 8, {32, 1}, -10, 1},
        // Numbers from the settings file at the edges of 32 bits.
        {"0", 5, {0, 100}, 0, 0},           {"-1", 7, {0, 100}, 1, 8},
        {"2147483648", INT32_MAX, {0, 30000}, 1, 30000},  {"4294967295", -1, {0, 30000}, -1, 0},
        {"x", INT32_MAX, {INT32_MIN, INT32_MAX}, 1, INT32_MAX}, {"", INT32_MIN, {INT32_MIN, INT32_MAX}, -1, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(steppedSpinValue(c.text, c.last, c.range, c.steps), c.value)
            << "'" << c.text << "' " << c.steps << " in " << c.range.low << "-" << c.range.high;
    }
    // The text carries no thousands separator, since typedNumber takes digits only and would
    // refuse it.
    EXPECT_EQ(spinText(30000), "30000");
    EXPECT_EQ(spinText(0), "0");
}

// Gives each test its own folder and settings file. The libraries are loaded when the members are
// constructed, so SetUp can report a failed load before anything uses the handles.
class CustomizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(core_) << core_.error();
        ASSERT_TRUE(gui_) << gui_.error();
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        profile_ = folder_.path() / "qelvar.ini";
        // The file starts with one unrelated key. The keys the pages own are absent, so the tests
        // see the defaults first and can later tell a written key from one left out.
        std::ofstream(profile_) << "[OTHER]\nCONF=0\n";
        vqbApp().SetModules(core_.get(), gui_.get(), nullptr, nullptr);
        vqbApp().SetProfileFile(profile_);
        // The core is told the same file as the application, because a test may store through a
        // page and read the result from the core.
        coreFunctions().ENV_SetInitFile(profile_.c_str());
        coreFunctions().LOAD_Init();
        ERR_Init();
    }
    // Runs before the members are destroyed, so the application lets go of the module handles
    // while the libraries are still loaded.
    void TearDown() override {
        vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
        ui::installUiServices(nullptr);
    }

    qel::test::LoadedLibrary core_{"libqelvardll.so"};
    qel::test::LoadedLibrary gui_{"libqelvargui.so"};
    system::TemporaryFolder folder_{"qelvar-customize-"};
    std::filesystem::path profile_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
};

TEST_F(CustomizeTest, DownloadCountIsCheckedAndStored) {
    CustomizeSheet sheet;
    auto& page = dynamic_cast<CDownloadPage&>(sheet.show(0));
    // With no key in the file the page offers its defaults, 4 files and download type 2.
    EXPECT_EQ(page.fileCount, "4");
    EXPECT_EQ(page.autoDownload, 2);
    for (const char* refused : {"0", "17", "1a", ""}) {
        page.fileCount = refused;
        // leave must name the field, 1222, for zero, for one above the limit of 16, for a letter
        // and for an empty text.
        EXPECT_EQ(sheet.leave(0), std::optional<int>(1222)) << refused;
    }
    page.fileCount = "08";
    page.autoDownload = 1;
    page.removeFailed = true;
    std::optional<int> failed;
    ASSERT_TRUE(sheet.accept(0, failed));
    const settings::PrivateProfile stored(profile_);
    // The file holds the parsed number 8, not the typed "08". Each fallback differs from the
    // expected value, so a missing key cannot pass.
    EXPECT_EQ(stored.getInt("Recent File", "FileNum", 0), 8);
    EXPECT_EQ(stored.getInt("OTHER", "AutoDownLoadType", -1), 1);
    EXPECT_EQ(stored.getInt("Recent File", "RemoveMenuFailed", 0), 1);
}

TEST_F(CustomizeTest, TheRecentDownloadsTakeTheNewCount) {
    struct Case {
        const char* count;
        std::vector<std::string> kept;
        int maximum;
    };
    const Case cases[] = {
        {"2", {"/p/d.abs", "/p/c.abs"}, 2},
        {"8", {"/p/d.abs", "/p/c.abs", "/p/b.abs", "/p/a.abs"}, 8},
        {"4", {"/p/d.abs", "/p/c.abs", "/p/b.abs", "/p/a.abs"}, 4},
    };
    for (const Case& c : cases) {
        // The list belongs to the application and outlives each case, so it is emptied and set
        // back to four entries before every run.
        CRecentDownloadList& recent = vqbApp().RecentDownloads();
        recent.clear();
        recent.SetSize(4, false);
        // Each Add puts its file in front, so the list reads d, c, b, a. Cutting it to 2 therefore
        // keeps d and c, the newest.
        for (const char* file : {"/p/a.abs", "/p/b.abs", "/p/c.abs", "/p/d.abs"}) recent.Add(file, 4);
        CustomizeSheet sheet;
        dynamic_cast<CDownloadPage&>(sheet.show(0)).fileCount = c.count;
        std::optional<int> failed;
        ASSERT_TRUE(sheet.accept(0, failed)) << c.count;
        std::vector<std::string> kept;
        for (int i = 0; i < recent.size(); ++i) kept.push_back(recent.GetAt(i)->file);
        EXPECT_EQ(kept, c.kept) << c.count;
        EXPECT_EQ(recent.maximum(), c.maximum) << c.count;
        // A download after the change keeps to the new length.
        recent.Add("/p/e.abs", 4);
        // One more file grows the list only up to its maximum: min(2, 3) is 2, min(8, 5) is 5 and
        // min(4, 5) is 4.
        EXPECT_EQ(recent.size(), std::min<int>(c.maximum, int(c.kept.size()) + 1)) << c.count;
    }
    vqbApp().RecentDownloads().clear();
}

TEST_F(CustomizeTest, OtherPageCountsAndTheLabelSwitch) {
    CustomizeSheet sheet;
    auto& page = dynamic_cast<COtherPage&>(sheet.show(4));
    EXPECT_FALSE(page.confirmClose);
    // As many as the script window keeps without the key.
    EXPECT_EQ(page.historyCount, "100");
    struct Case {
        const char* history;
        const char* labels;
        bool labelsOn;
        std::optional<int> failed;
    };
    // A history of "0" is allowed but "00" and an empty text are refused as 1265. A label count of
    // 30001 is over its limit, yet it is refused as 1299 only while labels are displayed.
    for (const Case& c : {Case{"0", "30000", true, std::nullopt}, Case{"00", "1", true, 1265},
                          Case{"", "1", true, 1265}, Case{"5", "30001", true, 1299},
                          Case{"5", "30001", false, std::nullopt}}) {
        page.historyCount = c.history;
        page.labelCount = c.labels;
        page.displayLabels = c.labelsOn;
        EXPECT_EQ(sheet.leave(4), c.failed) << c.history << " " << c.labels << " " << c.labelsOn;
    }
    page.historyCount = "0";
    page.displayLabels = false;
    page.labelCount = "30001";
    // Both caches get an entry first, so finding them empty afterwards proves that accept cleared
    // them.
    CVqComboBox::Caches().m_listLabel << "main";
    CVqComboBox::Caches().m_listFunc << "main";
    std::optional<int> failed;
    ASSERT_TRUE(sheet.accept(4, failed));
    EXPECT_TRUE(CVqComboBox::Caches().m_listLabel.isEmpty()) << "the address fields read their labels again";
    EXPECT_TRUE(CVqComboBox::Caches().m_listFunc.isEmpty());
    const settings::PrivateProfile stored(profile_);
    EXPECT_EQ(stored.getString("ScriptWindow", "HistroyCount"), "0");
    EXPECT_FALSE(stored.find("AddressCombobox", "DisplayItemsCount").has_value())
        << "the label count is written only while labels are shown";
    EXPECT_EQ(stored.getInt("AddressCombobox", "DisplayItems", 1), 0);
}

TEST_F(CustomizeTest, PagesNeverShownWriteNothing) {
    CustomizeSheet sheet;
    // Only this page is shown, so accept has just its fields to store. The sections and keys of
    // the other four pages must stay out of the file.
    auto& tools = dynamic_cast<CToolEntryPage&>(sheet.show(3));
    tools.makeFolder = "/src/board";
    tools.makeCommand = "make -j2";
    tools.editor = "vi";
    tools.editorArguments = "+%L %F";
    std::optional<int> failed;
    ASSERT_TRUE(sheet.accept(3, failed));
    const settings::PrivateProfile stored(profile_);
    EXPECT_EQ(stored.getString("TOOL", "MAKE_ARG"), "make -j2");
    EXPECT_EQ(stored.getString("EDITOR", "PARAMETER"), "+%L %F");
    for (const char* section : {"Recent File", "ScriptWindow", "AddressCombobox"}) {
        EXPECT_TRUE(stored.keyNames(section).empty()) << section;
    }
    EXPECT_FALSE(stored.find("INIT", "PATH").has_value());
    EXPECT_FALSE(stored.find("INIT", "TAB").has_value());
    EXPECT_STREQ(kEditorArgumentHint, "Filename = %F  Number = %L");
}

TEST_F(CustomizeTest, FontPageWritesOnlyWhatChanged) {
    CustomizeSheet sheet;
    auto& page = dynamic_cast<CTabFontPage&>(sheet.show(1));
    const std::string before = fileContents(profile_);
    std::optional<int> failed;
    ASSERT_TRUE(sheet.accept(1, failed));
    // The file is compared as a whole, so writing even an unchanged default would be noticed.
    EXPECT_EQ(fileContents(profile_), before);

    for (const char* refused : {"0", "33", "x"}) {
        page.tab = refused;
        EXPECT_EQ(sheet.leave(1), std::optional<int>(1223)) << refused;
    }
    page.tab = "4";
    ASSERT_TRUE(sheet.accept(1, failed));
    EXPECT_EQ(settings::PrivateProfile(profile_).getInt("INIT", "TAB", 0), 4);
}

TEST_F(CustomizeTest, SearchPathFoldersAreKeptAsWrittenAndCheckedWhole) {
    CustomizeSheet sheet;
    auto& page = dynamic_cast<CPathPage&>(sheet.show(2));
    EXPECT_TRUE(page.folders.empty());
    const std::string blank = (folder_.path() / "My Sources").string();
    // Nothing creates this folder, so adding one to the list does not depend on its being on the
    // disk.
    EXPECT_EQ(page.addFolder(blank), CPathPage::Added::Yes);
    EXPECT_EQ(page.addFolder("/usr/include"), CPathPage::Added::Yes);
    // Letter case is ignored when looking for duplicates. The entry already listed keeps its own
    // spelling.
    EXPECT_EQ(page.addFolder("/USR/Include"), CPathPage::Added::AlreadyListed);
    EXPECT_EQ(page.addFolder("/a;b"), CPathPage::Added::Refused);
    EXPECT_EQ(page.folders.size(), 2u);
    page.folders.push_back("/opt/x");
    // The answer is the row to select next. Removing row 2 of three leaves row 1 as the last,
    // while removing row 1 lets the former row 2 move up to 1. A row that does not exist gives
    // nullopt and changes nothing.
    EXPECT_EQ(page.removeFolder(2), std::optional<std::size_t>(1)) << "the last one removed: the new last";
    page.folders.push_back("/opt/x");
    EXPECT_EQ(page.removeFolder(1), std::optional<std::size_t>(1)) << "the next one takes the place";
    EXPECT_EQ(page.removeFolder(5), std::nullopt);
    EXPECT_EQ(page.folders, (std::vector<std::string>{blank, "/opt/x"}));
    page.folders[1] = "/usr/include";

    page.otherFolder = (folder_.path() / "absent").string();
    page.watchPointFolder = (folder_.path() / "absent too").string();
    EXPECT_EQ(sheet.leave(2), std::optional<int>(1257)) << "Other Settings is tested first";
    page.otherFolder = folder_.path().string();
    EXPECT_EQ(sheet.leave(2), std::optional<int>(1264));
    // An empty watch point folder passes where an absent one was refused, so the check goes on to
    // the folder list.
    page.watchPointFolder.clear();
    // One name of 4096 bytes is already over the joined limit of 4095. The whole list is refused
    // as 1225 until the entry is taken out again.
    page.folders.push_back(std::string(4096, 'p'));
    EXPECT_EQ(sheet.leave(2), std::optional<int>(1225)) << "refused, not cut";
    page.folders.pop_back();

    std::optional<int> failed;
    ASSERT_TRUE(sheet.accept(2, failed));
    const settings::PrivateProfile stored(profile_);
    EXPECT_EQ(stored.getString("INIT", "PATH"), blank + ";/usr/include");
    EXPECT_EQ(stored.getString("OTHER", "DefaultSavePath"), folder_.path().string());
    // The fallback "x" separates an empty value that was written from a key that is not there.
    EXPECT_EQ(stored.getString("Other", "WpSavePath", "x"), "");
    const char* kept = nullptr;
    // Asks the core, not the file, so this also proves that accept handed the new path to the
    // running core.
    ASSERT_EQ(coreFunctions().LOAD_GetSearchPath(&kept), 1);
    const auto pieces = splitSearchPath(kept);
    ASSERT_EQ(pieces.size(), 2u) << kept;
    EXPECT_NE(pieces[0].find("My Sources"), std::string::npos) << "the blank stays in the name";
}

}  // namespace
}  // namespace qel::host::customize::test
