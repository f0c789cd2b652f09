/*
 * Checks the tree of compile units and their source files against a small program that is built
 * and loaded for the test. The fixture supplies the core and the temporary folder, compile()
 * builds the program there and load() gives it to the core, after which MakeTree() fills the tree
 * from what is loaded. Without a loaded program the tree has to stay empty and its searches have
 * to find nothing.
 */
#include "host/frame/controls/vq_source_tree_ctl.h"
#include "program_fixture.h"
#include "qt_application_fixture.h"
#include "tests/host/host_fixture.h"

#include <gtest/gtest.h>

namespace qel::host::test {
namespace {

class SourceTreeTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ensureQApplication();
    }

    // Two units: main.c with a header of its own, and util.c.
    std::string compile() const {
        // Only main.c includes util.h, so the header has to turn up below that unit. helper()
        // lives in the second file, which makes the program need both units to link.
        return buildProgram(folder_.path(),
                            {{"util.h", "static inline int twice(int v) { return v * 2; }\n"},
                             {"main.c", "#include \"util.h\"\nint helper(int);\n"
                                        "int main(void) { return twice(helper(3)); }\n"},
                             {"util.c", "int helper(int v) { return v + 1; }\n"}});
    }
    bool load(const std::string& elf) { return loadProgram(core_.get(), elf); }
};

TEST_F(SourceTreeTest, EmptyDatabaseGivesAnEmptyTree) {
    CVqSourceTreeCtl tree;
    tree.MakeTree();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_TRUE(tree.Texts().isEmpty());
    EXPECT_EQ(tree.FindItemByData(1), nullptr);
    EXPECT_EQ(tree.FindChildItem(nullptr, "main.c"), nullptr);
}

TEST_F(SourceTreeTest, UnitsWithTheirSourceFiles) {
    const std::string elf = compile();
    // An empty path means that the program could not be built, and the test fails rather than
    // passing unchecked.
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    ASSERT_TRUE(load(elf)) << currentError();

    CVqSourceTreeCtl tree;
    tree.MakeTree();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* mainUnit = nullptr;
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem* unit = tree.topLevelItem(i);
        // Image 0 marks a unit and image 1 a file below it.
        EXPECT_EQ(unit->data(0, CVqSourceTreeCtl::kImageRole).toInt(), 0);
        if (unit->text(0).endsWith("main.c")) mainUnit = unit;
        for (int c = 0; c < unit->childCount(); ++c) {
            // A file carries the same item data as its unit, so a selected file leads to the unit
            // it belongs to.
            EXPECT_EQ(unit->child(c)->data(0, CVqSourceTreeCtl::kItemDataRole),
                      unit->data(0, CVqSourceTreeCtl::kItemDataRole));
            EXPECT_EQ(unit->child(c)->data(0, CVqSourceTreeCtl::kImageRole).toInt(), 1);
        }
    }
    ASSERT_NE(mainUnit, nullptr);
    const std::uint32_t id = mainUnit->data(0, CVqSourceTreeCtl::kItemDataRole).toUInt();
    // The unit's files hold the same number, so the search has to return the unit itself and not
    // one of its children.
    EXPECT_EQ(tree.FindItemByData(id), mainUnit);
    QTreeWidgetItem* header = nullptr;
    for (int c = 0; c < mainUnit->childCount(); ++c) {
        if (mainUnit->child(c)->text(0).endsWith("util.h")) header = mainUnit->child(c);
    }
    ASSERT_NE(header, nullptr) << "main.c's files: " << mainUnit->childCount();
    // The name is passed in upper case to show that the search ignores case.
    EXPECT_EQ(tree.FindChildItem(mainUnit, header->text(0).toUpper()), header);
    EXPECT_TRUE(mainUnit->isExpanded());
    // Texts() has one entry for each unit and each file, beginning with the first unit.
    const int items = 2 + tree.topLevelItem(0)->childCount() + tree.topLevelItem(1)->childCount();
    EXPECT_EQ(tree.Texts().size(), items);
    EXPECT_EQ(tree.Texts().front(), tree.topLevelItem(0)->text(0));
    tree.resize(360, 200);
    tree.show();
    saveScreenshot(tree, "source-tree.png");
}

}  // namespace
}  // namespace qel::host::test
