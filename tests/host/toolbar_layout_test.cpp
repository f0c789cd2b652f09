// The tool-bar layout file and the rules around it: a lone button, a bar
// customised to separators, lists from the target GUI library.
#include "host/frame/toolbar/toolbar_layout.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace qel::host::test {
namespace {

TEST(ToolBarLayout, LayoutsGoThereAndBack) {
    system::TemporaryFolder folder("qelvar-toolbar-");
    const auto file = folder.path() / "app" / "toolbar.ini";
    EXPECT_FALSE(readToolBarLayout(file));
    ASSERT_TRUE(writeToolBarLayout(file, {41200, 0, 41204, 41210}));
    EXPECT_EQ(readToolBarLayout(file), (ToolBarButtons{41200, 0, 41204, 41210}));
    // A lone button gets a separator after it.
    ASSERT_TRUE(writeToolBarLayout(file, {41200}));
    EXPECT_EQ(readToolBarLayout(file), (ToolBarButtons{41200, 0}));
    // An empty bar is not written over the last one.
    EXPECT_FALSE(writeToolBarLayout(file, {}));
    EXPECT_EQ(readToolBarLayout(file), (ToolBarButtons{41200, 0}));
    // Damaged entries are skipped; nothing usable is no layout.
    std::ofstream(file) << "[TOOLBAR]\nMAINFRAME=41200,x,-3,,41210,99999999999\n";
    EXPECT_EQ(readToolBarLayout(file), (ToolBarButtons{41200, 41210}));
    std::ofstream(file) << "[TOOLBAR]\nMAINFRAME=abc\n";
    EXPECT_FALSE(readToolBarLayout(file));
}

// The file's folders are the user's alone, like the settings folder.
TEST(ToolBarLayout, TheFoldersMadeForTheFileAreTheUsersAlone) {
    system::TemporaryFolder folder("qelvar-toolbar-");
    const auto file = folder.path() / "config" / "qelvar" / "app" / "toolbar.ini";
    ASSERT_TRUE(writeToolBarLayout(file, {41200, 0, 41204}));
    for (const auto& made : {file.parent_path(), file.parent_path().parent_path()}) {
        struct stat status {};
        ASSERT_EQ(::stat(made.c_str(), &status), 0) << made;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
    }
}

TEST(ToolBarLayout, EachBarKeepsItsOwnKey) {
    system::TemporaryFolder folder("qelvar-toolbar-");
    const auto file = folder.path() / "app" / "toolbar.ini";
    ASSERT_TRUE(writeToolBarLayout(file, {41200, 0, 41204}));
    ASSERT_TRUE(writeToolBarLayout(file, {42211, 0, 42205}, "DumpWindow"));
    ASSERT_TRUE(writeToolBarLayout(file, {42207}, "MemoryWindow"));
    EXPECT_EQ(readToolBarLayout(file), (ToolBarButtons{41200, 0, 41204}));
    EXPECT_EQ(readToolBarLayout(file, "DumpWindow"), (ToolBarButtons{42211, 0, 42205}));
    EXPECT_EQ(readToolBarLayout(file, "MemoryWindow"), (ToolBarButtons{42207, 0}));
    EXPECT_FALSE(readToolBarLayout(file, "ScriptWindow"));
    // A kind name that would break the file's lines is never a key.
    for (const char* bad : {"", "Dump=Window", "[Dump]", "Dump\nWindow"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isToolBarKey(bad));
        EXPECT_FALSE(writeToolBarLayout(file, {42211}, bad));
        EXPECT_FALSE(readToolBarLayout(file, bad));
    }
    EXPECT_EQ(readToolBarLayout(file, "DumpWindow"), (ToolBarButtons{42211, 0, 42205}));
}

TEST(ToolBarLayout, SeparatorsOnlyGiveTheDefaults) {
    const ToolBarButtons defaults{41200, 41203, 0, 41204};
    EXPECT_EQ(afterCustomising({0, 0}, defaults), defaults);
    EXPECT_EQ(afterCustomising({}, defaults), defaults);
    EXPECT_EQ(afterCustomising({0, 41210}, defaults), (ToolBarButtons{0, 41210}));
}

TEST(ToolBarLayout, EndMarkedListsStopAtTheMarkOrTheLimit) {
    const std::uint32_t list[] = {41200, 0, 41204, 0xFFFFFFFFu, 7};
    EXPECT_EQ(readEndMarkedList(list), (ToolBarButtons{41200, 0, 41204}));
    const std::uint32_t unmarked[] = {1, 2, 3};
    EXPECT_EQ(readEndMarkedList(unmarked, 3), (ToolBarButtons{1, 2, 3}));
    EXPECT_TRUE(readEndMarkedList(nullptr).empty());
}

}  // namespace
}  // namespace qel::host::test
