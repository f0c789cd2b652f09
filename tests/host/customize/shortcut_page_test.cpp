// The Shortcut Key page's model against real files: one binding per key,
// the cursor block apart from the number pad, imports that fail leaving the
// page's bindings alone, both export forms, OK and Cancel against the
// application's table, and the command numbering the menus use.
#include "host/frame/customize/shortcut_key_page.h"
#include "host/frame/views/window_menus.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/templates/window_kinds.h"
#include "host/frame/lists/custom_commands.h"
#include "host/frame/shortcuts/shortcut_file.h"
#include "platform/system/temporary_files.h"
#include "tests/support/file_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace qel::host::customize::test {
namespace {

// The two key constants are Windows virtual-key codes; the two below are modifier bits that
// hotKeyCode folds into the hot key. Going by the name test, Shift is 1, Ctrl 2 and Alt 4. Bit 8
// marks a key of the cursor block, so the same key code without it means the number pad.
constexpr std::uint16_t kF5 = 0x74;
constexpr std::uint16_t kLeft = 0x25;
constexpr std::uint32_t kCtrl = 2;
constexpr std::uint32_t kExtended = 8;

using qel::test::fileContents;

// Binary mode matters on Windows: the class name's length in a shortcut file is the byte 0x0A,
// which a text stream would expand to two bytes. The stream is a temporary, so the file is closed
// before the function returns and can be imported at once.
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Script commands are numbered from 40256 by their index, so 40257 is index 1. The names given
// here are the ones the text export is expected to print.
std::vector<ShortcutCategory> categories() {
    return {{kScriptCommandCategory, "Script Command", {{40256, "Script Command 0 (Build)"}, {40257, "Script Command 1 (Run)"}}}};
}

struct Reported {
    int number;
    int cause;
};

// Each test starts with one binding, Ctrl+B on command 40257, in both the application's table and
// the page. Counts in the tests include it.
class ShortcutPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_.table()[hotKeyCode('B', kCtrl)] = CAccelData(40257, kScriptCommandCategory, 'B', kCtrl, 0);
        // The accelerator table is built before the page exists. While the page is open
        // accelTable() is null, and the OK and Cancel test relies on that state.
        app_.BuildAccelTable();
        page_ = std::make_unique<CShortcutKeyPage>(app_, categories());
        // The reporter keeps each error instead of showing it, so a test can check both the number
        // and how many were raised.
        page_->setErrorReporter([this](int number, const std::string&, int cause) { reported_.push_back({number, cause}); });
    }

    system::TemporaryFolder folder_{"qelvar-shortcut-page-"};
    // Declared before page_ and so destroyed after it: the page works on this object and puts its
    // accelerator table back on accept() or cancel().
    ShortcutKeys app_;
    std::unique_ptr<CShortcutKeyPage> page_;
    std::vector<Reported> reported_;
};

// The hot key is the table's key, so the second assign overwrites the first. The size stays 2,
// Ctrl+B from SetUp plus Ctrl+F5, and 40256 is left without a key.
TEST_F(ShortcutPageTest, AKeyAssignedAgainMovesToTheNewCommand) {
    const std::uint32_t ctrlF5 = hotKeyCode(kF5, kCtrl);
    page_->assign(ctrlF5, 40256, kScriptCommandCategory, 0);
    page_->assign(ctrlF5, 40257, kScriptCommandCategory, 0);
    EXPECT_EQ(page_->table().size(), 2u);
    EXPECT_EQ(page_->table().at(ctrlF5).command(), 40257);
    EXPECT_TRUE(page_->keysOf(40256).empty());
    const auto keys = page_->keysOf(40257);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, "Ctrl+B");
    EXPECT_EQ(keys[1].key, "Ctrl+F5");
    EXPECT_TRUE(page_->modified());
}

TEST_F(ShortcutPageTest, TheCursorBlockAndTheNumberPadHoldSeparateBindings) {
    // Both hot keys carry the same key code and differ only in kExtended. If that bit were
    // dropped, the second assign would replace the first and both lookups would find 40257.
    page_->assign(hotKeyCode(kLeft, kExtended), 40256, kScriptCommandCategory, 0x014B0000);
    page_->assign(hotKeyCode(kLeft, 0), 40257, kScriptCommandCategory, 0x004B0000);
    EXPECT_EQ(page_->table().at(hotKeyCode(kLeft, kExtended)).command(), 40256);
    EXPECT_EQ(page_->table().at(hotKeyCode(kLeft, 0)).command(), 40257);
    EXPECT_EQ(shortcutKeyName(hotKeyCode(kLeft, kExtended)), "Left");
    EXPECT_EQ(shortcutKeyName(hotKeyCode(kLeft, 0)), "Num Left");
}

// Modifiers are written Ctrl, Shift, Alt, which is not the order of their bits: 7 is 1+2+4 and
// gives "Ctrl+Shift+Alt+A". The extended bit adds no word of its own; it only keeps "Num" away, so
// 8|2 with Del reads "Ctrl+Del".
TEST(ShortcutKeyName, ModifiersInOrderBeforeTheKey) {
    struct Case {
        std::uint32_t hotKey;
        const char* name;
    };
    const Case cases[] = {
        {hotKeyCode(kF5, 0), "F5"},
        {hotKeyCode('A', 7), "Ctrl+Shift+Alt+A"},
        {hotKeyCode(0x61, 1), "Shift+Num 1"},
        {hotKeyCode(0x6B, 4), "Alt+Num +"},
        {hotKeyCode(0x2E, kExtended | kCtrl), "Ctrl+Del"},
        {hotKeyCode(0xFF, kCtrl), ""},  // no name: no modifiers either
    };
    for (const auto& c : cases) EXPECT_EQ(shortcutKeyName(c.hotKey), c.name) << std::hex << c.hotKey;
}

TEST_F(ShortcutPageTest, AFailedImportLeavesThePageAsItWas) {
    page_->assign(hotKeyCode(kF5, kCtrl), 40256, kScriptCommandCategory, 0);
    const ShortcutTable before = page_->table();
    // This table shares no key with the page, so a partly applied import would show up against the
    // saved copy, and a merge would show up in the last check.
    ShortcutTable other;
    other[hotKeyCode('Q', 0)] = CAccelData(40256, kScriptCommandCategory, 'Q', 0, 0);
    other[hotKeyCode('R', 0)] = CAccelData(40257, kScriptCommandCategory, 'R', 0, 0);
    const auto good = encodeShortcuts(other);

    auto wrongClass = good;
    // The file begins with two 0xFF bytes, a two-byte schema, a two-byte name length and the ten
    // letters of the class name. Offset 15 is therefore 6+9, the last letter, and offset 2 is the
    // low byte of the schema, changed here from 1 to 2.
    wrongClass[15] = 'X';
    auto wrongSchema = good;
    wrongSchema[2] = 2;
    // The first binding is whole; the second is cut short.
    const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 10);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int number;
    };
    // Contents that can be opened but not accepted give error 209, whichever part is wrong. The
    // missing file further down gives 210.
    const Case cases[] = {{"class.sck", wrongClass, 209}, {"schema.sck", wrongSchema, 209}, {"short.sck", truncated, 209}};
    for (const auto& c : cases) {
        writeBytes(folder_.path() / c.name, c.bytes);
        // Cleared for each case so that the size check means exactly one report per failed import,
        // not a running total.
        reported_.clear();
        EXPECT_FALSE(page_->importFile(folder_.path() / c.name)) << c.name;
        ASSERT_EQ(reported_.size(), 1u) << c.name;
        EXPECT_EQ(reported_[0].number, c.number) << c.name;
        EXPECT_EQ(page_->table(), before) << c.name;
    }
    reported_.clear();
    EXPECT_FALSE(page_->importFile(folder_.path() / "missing.sck"));
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0].number, 210);
    EXPECT_EQ(page_->table(), before);

    // These are the bytes the bad cases were made from, so their success shows that the
    // alterations caused the failures.
    writeBytes(folder_.path() / "good.sck", good);
    EXPECT_TRUE(page_->importFile(folder_.path() / "good.sck"));
    EXPECT_EQ(page_->table(), other) << "an import replaces the bindings, it does not add to them";
}

TEST_F(ShortcutPageTest, AnEmptyTableIsTheHeaderAndACountOfZero) {
    page_->remove(hotKeyCode('B', kCtrl));
    ASSERT_TRUE(page_->table().empty());
    const auto file = folder_.path() / "empty.sck";
    ASSERT_TRUE(page_->exportFile(file, page_->rows()));
    // The length has to be given because the data holds zero bytes; without it the string would
    // end after three. It is 6 header bytes, 10 letters and 2 for the count. The literal is split
    // before the name because C and A are hex digits and would be read as part of the \x00 escape.
    const std::string expected("\xFF\xFF\x01\x00\x0A\x00" "CAccelData" "\x00\x00", 18);
    EXPECT_EQ(fileContents(file), expected);

    // The removal was made on page_ and never accepted, so a new page still starts with the
    // application's Ctrl+B. Checking that first proves the import emptied the table.
    CShortcutKeyPage reader(app_, categories());
    ASSERT_FALSE(reader.table().empty());
    EXPECT_TRUE(reader.importFile(file));
    EXPECT_TRUE(reader.table().empty());
}

TEST_F(ShortcutPageTest, ATxtNameInAnyCaseGetsTheTextList) {
    page_->assign(hotKeyCode(kF5, kCtrl), 40256, kScriptCommandCategory, 0);
    // The format is chosen from the extension alone, compared without regard to case. All three
    // names must yield the same text: key, category and command separated by tabs, with CR LF
    // after each row.
    for (const char* name : {"list.TXT", "list.txt", "list.Txt"}) {
        const auto file = folder_.path() / name;
        ASSERT_TRUE(page_->exportFile(file, page_->rows())) << name;
        EXPECT_EQ(fileContents(file),
                  "Ctrl+B\tScript Command\tScript Command 1 (Run)\r\n"
                  "Ctrl+F5\tScript Command\tScript Command 0 (Build)\r\n")
            << name;
    }
    // An extension other than txt gets the archive form, which is read back here rather than
    // compared byte by byte. readShortcutFile's result tests false on success.
    const auto archive = folder_.path() / "keys.SCK";
    ASSERT_TRUE(page_->exportFile(archive, page_->rows()));
    ShortcutTable back;
    EXPECT_FALSE(readShortcutFile(archive, back));
    EXPECT_EQ(back, page_->table());
}

TEST_F(ShortcutPageTest, OkPutsThePageIntoEffectAndCancelLeavesTheApplicationAlone) {
    EXPECT_EQ(app_.accelTable(), nullptr) << "keys typed into the page are no shortcuts";
    const ShortcutTable before = app_.table();
    page_->assign(hotKeyCode(kF5, kCtrl), 40256, kScriptCommandCategory, 0);
    // Cancel drops the page's Ctrl+F5 but must still rebuild the accelerator table, or the
    // application would be left without shortcuts. Its single entry is the original B.
    page_->cancel();
    EXPECT_EQ(app_.table(), before);
    ASSERT_NE(app_.accelTable(), nullptr);
    ASSERT_EQ(app_.accelTable()->entries.size(), 1u);
    EXPECT_EQ(app_.accelTable()->entries[0].key, 'B');

    CShortcutKeyPage again(app_, categories());
    again.assign(hotKeyCode(kF5, kCtrl), 40256, kScriptCommandCategory, 0);
    // accept() returns true when the bindings have changed. The application then holds Ctrl+B and
    // Ctrl+F5, hence two accelerator entries.
    EXPECT_TRUE(again.accept());
    EXPECT_EQ(app_.table(), again.table());
    ASSERT_NE(app_.accelTable(), nullptr);
    EXPECT_EQ(app_.accelTable()->entries.size(), 2u);

    CShortcutKeyPage untouched(app_, categories());
    EXPECT_FALSE(untouched.accept()) << "nothing changed, nothing to offer to save";
    // The accelerator table has to come back even when accept() returns false, since opening the
    // page had put it out of use.
    EXPECT_NE(app_.accelTable(), nullptr);
}

TEST(ShortcutRowOrder, ByColumnIgnoringCaseAndListCommandsByNumber) {
    ShortcutTable table;
    // The hot keys are plain 1, 2 and 3 so the expected orders are easy to read. A row holds no
    // command number; the sort has to look it up in this table by the row's hot key.
    table[1] = CAccelData(40258, kScriptCommandCategory, 0, 0, 0);
    table[2] = CAccelData(40256, kScriptCommandCategory, 0, 0, 0);
    table[3] = CAccelData(41000, 129, 0, 0, 0);
    const std::vector<ShortcutRow> rows{{1, "b", "Script Command", "z"}, {2, "C", "Script Command", "y"},
                                        {3, "a", "main menu", "x"}};
    struct Case {
        int column;
        bool ascending;
        std::vector<std::uint32_t> order;
    };
    // Columns are 0 for the command name, 1 for the category and 2 for the key. With column 1
    // ascending, rows 1 and 2 tie on category yet come out as 2, 1, the reverse of their input
    // order, so a stable sort on the category alone would not pass.
    const Case cases[] = {
        {0, true, {3, 2, 1}},   // by name "a" first; the two script commands by number, not "b" < "C"
        {0, false, {1, 2, 3}},
        {1, true, {3, 2, 1}},   // "main menu" before "Script Command", case ignored
        {2, false, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // The sort works in place, so each case takes a fresh copy and starts from the same order.
        auto sorted = rows;
        sortShortcutRows(sorted, table, c.column, c.ascending);
        std::vector<std::uint32_t> order;
        for (const auto& row : sorted) order.push_back(row.hotKey);
        EXPECT_EQ(order, c.order) << c.column << " " << c.ascending;
    }
}

TEST(ShortcutCategories, NumberedAsTheApplicationRunsThem) {
    system::TemporaryFolder folder{"qelvar-shortcut-numbers-"};
    const auto profile = folder.path() / "qelvar.ini";
    // The titles "Gamma, two" and "Run, fast" contain commas, so the file name is what follows the
    // last comma, not the first.
    std::ofstream(profile) << "[Custom Window]\nWindow Cnt=4\n0=+ Alpha,a.p\n1=- Hidden,b.p\n2=+ Gamma, two,c.p\n3=junk\n"
                              "[Script Command]\nCount=3\n0=- Build,build.scr\n1=+ Run, fast,run.scr\n2=\n";
    const auto windows = customWindowCategory(profile);
    const auto menu = lists::customWindowMenu(profile);
    ASSERT_EQ(windows.commands.size(), menu.size());
    for (std::size_t k = 0; k < menu.size(); ++k) {
        // Command numbers follow the position in the menu, not the profile's index. The hidden
        // entry 1 takes no number, so profile entry 2 becomes Custom Window 1 with command 40001.
        // The page and the menu must agree on this or a shortcut would open the wrong window.
        EXPECT_EQ(windows.commands[k].command, 40000 + k);
        EXPECT_EQ(windows.commands[k].name, "Custom Window " + std::to_string(k) + " (" + menu[k].title() + ")");
    }
    EXPECT_EQ(windows.commands[1].name, "Custom Window 1 (Gamma, two)");

    const auto scripts = scriptCommandCategory(profile);
    ASSERT_EQ(scripts.commands.size(), 2u);
    for (const auto& command : scripts.commands) {
        // Taking 40256 off the command gives the index in the profile. Unlike custom windows, a
        // script entry marked "-" stays listed, as Build shows, while the empty entry 2 is left
        // out.
        EXPECT_TRUE(lists::scriptCommandFile(profile, command.command - 40256)) << command.name;
    }
    EXPECT_EQ(scripts.commands[0].name, "Script Command 0 (Build)");
    EXPECT_EQ(scripts.commands[1].name, "Script Command 1 (Run, fast)");
    EXPECT_EQ(*lists::scriptCommandFile(profile, 1), "run.scr");
}

TEST(ShortcutCategories, AddInWindowsWithAnOptionMenuInRegistryOrder) {
    system::TemporaryFolder folder{"qelvar-shortcut-add-ins-"};
    const auto definition = folder.path() / "board.def";
    // Three real entries of the stand-in library: one without an option
    // menu between two with one.
    std::ofstream out(definition);
    out << "[GENERAL]\nWindowCount=3\n";
    const char* const kinds[][3] = {{"RTOS Window", "41500", "AddInGetOptionMenuID"},
                                    {"Panel Window", "41501", "AddInGetNoOptionMenuID"},
                                    {"Trace Point Window", "41216", "AddInGetOptionMenuID"}};
    for (int i = 0; i < 3; ++i) {
        out << "[Window" << i << "]\nModule=" QEL_HOST_STUB_ADD_IN "\nTitle=" << kinds[i][0] << "\nID=" << kinds[i][1]
            << "\nInitialize=AddInInitialize\nCreate=AddInCreate\nIsEnableToOpen=AddInIsEnableToOpen\n"
            << "GetOptionMenuID=" << kinds[i][2] << "\n";
    }
    // Closed explicitly so that the buffered text is on disk before Read opens the file.
    out.close();
    AddInWindowTable addIns;
    addIns.Read(definition, folder.path() / "qelvar.ini", [](const std::string& module) { return module; });
    ASSERT_EQ(addIns.entries().size(), 3u);
    // The option menu as its window kind registered it; ids beyond 16 bits
    // take no shortcut.
    const WindowMenuRegistration menu{3300, [] {
        // 0x10000 is 65536, one more than 16 bits can hold. It stands between two usable ids, so
        // the expected list 700, 701 shows that it is skipped without ending the list.
        return std::vector<WindowMenuCommand>{{700, "Font..."}, {0x10000, "Too big"}, {701, "Context..."}};
    }};
    const auto categories = addInCategories(addIns);
    ASSERT_EQ(categories.size(), 2u);
    // A category's id is the option menu's id, and its name is the window's title from the
    // definition file. Panel Window has no option menu and so gives no category.
    EXPECT_EQ(categories[0].id, 3300u);
    EXPECT_EQ(categories[0].name, "RTOS Window");
    EXPECT_EQ(categories[1].name, "Trace Point Window");
    ASSERT_EQ(categories[0].commands.size(), 2u);
    EXPECT_EQ(categories[0].commands[0].command, 700);
    EXPECT_EQ(categories[0].commands[0].name, "Font...");
    EXPECT_EQ(categories[0].commands[1].name, "Context...");
    EXPECT_TRUE(addInCategories(AddInWindowTable()).empty());
}

// The main menu's list holds every command its menus show, in their order:
// the window kinds of "&BasicWindows" after "&Environment", the add-in
// windows' items in "O&ptionalWindows", the software break window in the
// Debug menu's "Break Point" popup before Animate.
TEST(ShortcutCategories, TheMainMenuListsEveryMenuOfTheBarInItsOrder) {
    system::TemporaryFolder folder{"qelvar-shortcut-main-"};
    const auto definition = folder.path() / "board.def";
    // The two entries differ in Append: 1 asks for a menu item and 0 does not. Both are still read
    // into the table, so the missing item is mainMenuCommands' choice.
    std::ofstream(definition) << "[GENERAL]\nWindowCount=2\n"
                              << "[Window0]\nModule=" QEL_HOST_STUB_ADD_IN "\nTitle=KN Window\nID=41500\nAppend=1\n"
                              << "Initialize=AddInInitialize\nCreate=AddInCreate\nIsEnableToOpen=AddInIsEnableToOpen\n"
                              << "GetOptionMenuID=AddInGetNoOptionMenuID\n"
                              << "[Window1]\nModule=" QEL_HOST_STUB_ADD_IN "\nTitle=Hidden Window\nID=41501\nAppend=0\n"
                              << "Initialize=AddInInitialize\nCreate=AddInCreate\nIsEnableToOpen=AddInIsEnableToOpen\n"
                              << "GetOptionMenuID=AddInGetNoOptionMenuID\n";
    AddInWindowTable addIns;
    addIns.Read(definition, folder.path() / "qelvar.ini", [](const std::string& module) { return module; });
    ASSERT_EQ(addIns.entries().size(), 2u);

    const auto commands = mainMenuCommands(&addIns);
    // Kept parallel to commands, so a position found in ids can be used as an index into commands.
    std::vector<std::uint32_t> ids;
    for (const auto& command : commands) ids.push_back(command.command);
    // Also checks that the id occurs exactly once, which is why the loop over kWindowKinds calls
    // it and ignores the result.
    const auto at = [&ids](std::uint32_t id) {
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
        return std::find(ids.begin(), ids.end(), id) - ids.begin();
    };
    EXPECT_EQ(commands.front().name, "Load Module...");
    EXPECT_EQ(commands.back().name, "About...");
    for (const WindowKind& kind : kWindowKinds) at(kind.id);
    EXPECT_EQ(commands[std::size_t(at(41250))].name, "Program Window");
    EXPECT_EQ(commands[std::size_t(at(41262))].name, "Script Window");
    // Pairs of ids are compared by position only, so commands may be added between them without
    // breaking the test. Chained pairs fix a whole sequence: 41250 before 41262, and 41262 before
    // kCmdCustomWindowOption.
    struct Order {
        std::uint32_t before;
        std::uint32_t after;
    };
    // Environment < BasicWindows < OptionalWindows < Window; the break
    // window's popup stands before Animate; within Debug, Make comes last.
    for (const Order& order : {Order{kCmdEnvCustomize, 41250}, Order{41250, 41262}, Order{41262, kCmdCustomWindowOption},
                               Order{kCmdCustomWindowOption, 41500}, Order{41500, kCmdCascade},
                               Order{kCmdReset, kCmdSoftwareBreakWindow}, Order{kCmdSoftwareBreakWindow, kCmdAnimate},
                               Order{kCmdScope, kCmdMake}, Order{kCmdMake, kCmdEnvInit}, Order{kCmdArrangeIcons, kCmdHelpIndex}})
        EXPECT_LT(at(order.before), at(order.after)) << order.before << " " << order.after;
    // This is the one item the add-in table contributes, so passing a null table must shorten the
    // list by exactly one.
    EXPECT_EQ(commands[std::size_t(at(41500))].name, "KN Window");
    // An add-in that asks for no item, and the commands of the tool bar alone, are in no menu.
    for (const std::uint32_t none : {41501u, kCmdHelpActiveWindow, kCmdHelpContents})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), none), 0) << none;
    // Without the table the rest stays.
    EXPECT_EQ(mainMenuCommands(nullptr).size(), commands.size() - 1);
}

}  // namespace
}  // namespace qel::host::customize::test
