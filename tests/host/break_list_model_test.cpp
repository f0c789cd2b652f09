// The software break window's rows, keys and buttons.
#include "host/srcwin/break_list_model.h"

#include <gmock/gmock.h>

namespace qel::host {
namespace {

namespace b = break_button;

// Rows are put into a BreakListModel, then keys, clicks and mode changes are applied and the
// selection, the returned action and the enabled buttons are checked. The model answers a key with
// a BreakAction, and None covers both plain movement and a key with nothing to act on. Selection,
// rows and mode are shared state: replacing the rows can move the selection, and all three decide
// which buttons are enabled. These rows are enabled, with addresses from 0x100 up and no source
// line.
std::vector<BreakRow> rows(int count) {
    std::vector<BreakRow> out;
    for (int i = 0; i < count; ++i) out.push_back({static_cast<std::uint32_t>(0x100 + i), true, 0, ""});
    return out;
}

TEST(BreakListModelTest, RowsShowMarkAddressLineAndFile) {
    BreakListModel model(6);
    model.setRows({{0x1A2B, true, 42, "scene.c"}, {0xFFFFFF, false, 0, ""}});
    EXPECT_EQ(model.rowText(0), "  001A2B   [   42]  scene.c");
    EXPECT_EQ(model.rowText(1), "* FFFFFF");
    EXPECT_EQ(model.extentInCharacters(), model.rowText(0).size() + 1);
}

struct KeyCase {
    const char* name;
    int count;
    int selected;
    BreakKey key;
    int expected;
};

// A selection of -1 means no row is selected, both before the key and after it.
class BreakListKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BreakListKeyTest, KeysMoveTheSelectionWithinTheRows) {
    BreakListModel model(6);
    model.setRows(rows(GetParam().count));
    model.select(GetParam().selected);
    EXPECT_EQ(model.key(GetParam().key), BreakAction::None);
    EXPECT_EQ(model.selected(), GetParam().expected);
}

// A page is ten rows: from 2 it goes to 12, while from 12 of 15 rows it would reach 22 and stops
// at 14. Without a selection Down and Right take the first row, but Up leaves none selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakListKeyTest,
    ::testing::Values(KeyCase{"down_without_selection", 3, -1, BreakKey::Down, 0},
                      KeyCase{"right_without_selection", 3, -1, BreakKey::Right, 0},
                      KeyCase{"up_without_selection", 3, -1, BreakKey::Up, -1},
                      KeyCase{"page_down_at_the_end", 15, 12, BreakKey::PageDown, 14},
                      KeyCase{"page_down", 25, 2, BreakKey::PageDown, 12},
                      KeyCase{"page_up_at_the_start", 15, 4, BreakKey::PageUp, 0},
                      KeyCase{"down_on_the_last", 3, 2, BreakKey::Down, 2},
                      KeyCase{"left_on_the_first", 3, 0, BreakKey::Left, 0},
                      KeyCase{"home", 5, 3, BreakKey::Home, 0},
                      KeyCase{"end", 5, 1, BreakKey::End, 4},
                      KeyCase{"no_rows", 0, -1, BreakKey::Down, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BreakListModelTest, SpaceAndDoubleClickToggleDeleteDeletes) {
    BreakListModel model(6);
    model.setRows({{0x10, true, 0, ""}, {0x20, false, 0, ""}});
    // With no row selected, neither key may ask for anything.
    EXPECT_EQ(model.key(BreakKey::Space), BreakAction::None);
    EXPECT_EQ(model.key(BreakKey::Delete), BreakAction::None);
    model.select(0);
    EXPECT_EQ(model.key(BreakKey::Space), BreakAction::Disable);
    // The double click selects row 1 itself and answers for that row, which is disabled, so the
    // action is Enable. The Delete below then applies to it.
    EXPECT_EQ(model.doubleClick(1), BreakAction::Enable);
    EXPECT_EQ(model.selected(), 1);
    EXPECT_EQ(model.key(BreakKey::Delete), BreakAction::Delete);
}

TEST(BreakListModelTest, DeletingTheLastRowSelectsTheNewLast) {
    BreakListModel model(6);
    model.setRows(rows(3));
    model.select(2);
    // Index 2 no longer exists among two rows, so the selection falls back to 1; with no rows left
    // it becomes -1.
    model.setRows(rows(2));
    EXPECT_EQ(model.selected(), 1);
    model.setRows({});
    EXPECT_EQ(model.selected(), -1);
}

TEST(BreakListModelTest, ButtonsFollowModeRowsAndSelection) {
    BreakListModel model(6);
    // Reads the model afresh at each call; the flags below stand in the order of these ids.
    const auto states = [&] {
        std::vector<bool> out;
        for (int id : {b::kAddressCombo, b::kFileEdit, b::kRefer, b::kDelAll, b::kDel, b::kView,
                       b::kFileMode, b::kAdd})
            out.push_back(model.enabled(id));
        return out;
    };
    using V = std::vector<bool>;
    EXPECT_EQ(states(), (V{true, false, false, false, false, false, true, true}));
    model.setRows(rows(2));
    EXPECT_TRUE(model.setMode(BreakListModel::Mode::FileAndLine));
    // setMode returns true only for a real change, so asking for the current mode gives false.
    EXPECT_FALSE(model.setMode(BreakListModel::Mode::FileAndLine));
    EXPECT_EQ(states(), (V{false, true, true, true, false, false, true, true}));
    // Delete and view need a selected row, whereas delete-all needed only rows.
    model.select(0);
    EXPECT_EQ(states(), (V{false, true, true, true, true, true, true, true}));
    // Without source lines only addresses can be given.
    model.setSourceLines(false);
    // Losing the source lines forces the mode back to Address and disables the file mode button.
    // Rows and selection stay, so the delete and view buttons remain enabled.
    EXPECT_EQ(model.mode(), BreakListModel::Mode::Address);
    EXPECT_FALSE(model.setMode(BreakListModel::Mode::FileAndLine));
    EXPECT_EQ(states(), (V{true, false, false, true, true, true, false, true}));
}

}  // namespace
}  // namespace qel::host
