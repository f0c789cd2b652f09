/*
 * Tests the panel model without a window: item order, control ids, the current item, hit testing
 * and the state of each command. The first test drives one model through a chain of adds and
 * removals, so its expectations depend on the steps before them. The state tests turn a list of
 * commands into a string with one character per command, so a whole panel state is compared at
 * once. Modes are switched by applyModeCommand on the model's own modes, and commandState is then
 * read from that same model.
 */
#include "addins/guiio/model/panel_items.h"
#include "addins/guiio/model/panel_model.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::guiio {
namespace {

GuiInputItem at(PanelRect rect) {
    GuiInputItem item;
    item.rect = rect;
    return item;
}

// Keeps the order of the model's list, so one comparison checks both which items exist and how
// they are ordered.
template <class Item>
std::vector<int> ids(const PanelModel<Item>& model) {
    std::vector<int> out;
    for (const Item& item : model.items()) out.push_back(item.controlId);
    return out;
}

TEST(PanelModel, NewestFirstWithIdsThatRestartWhenEmptied) {
    PanelModel<GuiInputItem> model(PanelKind::Input);
    model.add(at({10, 10, 60, 40}));
    model.add(at({100, 10, 150, 40}));
    model.add(at({200, 10, 250, 40}));
    EXPECT_EQ(ids(model), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(model.currentId(), 3);

    // Tab walks towards older items and wraps to the newest.
    EXPECT_EQ(model.nextAfter(3), 2);
    EXPECT_EQ(model.nextAfter(1), 3);

    // Deleting the current item makes the next one current, the newest when
    // it was the oldest.
    model.setCurrent(1);
    ASSERT_TRUE(model.remove(1));
    EXPECT_EQ(model.currentId(), 3);
    model.setCurrent(3);
    ASSERT_TRUE(model.remove(3));
    EXPECT_EQ(model.currentId(), 2);
    EXPECT_FALSE(model.remove(42));

    // The newest item holding a point wins; its edges count as inside.
    model.add(at({100, 10, 150, 40}));
    // Only item 2 was left, so the list is now 4, 2: id 3 is not handed out again while an item
    // remains. Both items have this rectangle, and (150, 40) is its bottom right corner.
    EXPECT_EQ(model.itemAt(150, 40)->controlId, 4);
    EXPECT_EQ(model.itemAt(153, 40), nullptr);
    // x = 153 is 3 past the right edge at 150: a miss without a margin, a hit with kHandleSize.
    EXPECT_EQ(model.itemAt(153, 40, kHandleSize)->controlId, 4);

    model.add(at({300, 300, 350, 330}));
    // The ids come back as 2, 4 although the list holds 5, 4, 2. Item 5 starts at (300, 300),
    // outside this band.
    EXPECT_EQ(model.idsInside({90, 0, 160, 50}), (std::vector<int>{2, 4}));
    EXPECT_EQ(model.idsInside({360, 340, 290, 290}), (std::vector<int>{5}));  // a band dragged up-left

    model.clear();
    EXPECT_FALSE(model.currentId());
    model.add(GuiInputItem{});
    EXPECT_EQ(model.items().front().controlId, 1);
}

// X stands for checked whatever the enabled flag says; the overload for output items writes a
// small x when a checked command is disabled.
std::string states(PanelModel<GuiInputItem>& m, const std::vector<std::uint32_t>& commands) {
    std::string out;
    for (const std::uint32_t id : commands) {
        const PanelCommandState s = m.commandState(id);
        out += s.checked ? 'X' : s.enabled ? '+' : '-';
    }
    return out;
}

std::string states(PanelModel<GuiOutputItem>& m, const std::vector<std::uint32_t>& commands) {
    std::string out;
    for (const std::uint32_t id : commands) {
        const PanelCommandState s = m.commandState(id);
        out += s.checked ? (s.enabled ? 'X' : 'x') : s.enabled ? '+' : '-';
    }
    return out;
}

// Each command's state in a row: X checked, + enabled, - disabled.
TEST(PanelModel, CommandStatesPerModeOfTheInputPanel) {
    using namespace cmd;
    const std::vector<std::uint32_t> order{kSet, kDelete, kCopy, kPaste, kMakeButton, kMakeText, kGrid, kLoad, kSave,
                                           kMakeLabel, kRamMonitorArea};
    PanelModel<GuiInputItem> m(PanelKind::Input);
    // Characters follow `order`. Without items only the two make commands, Grid and Load are
    // enabled; the last two commands stay disabled on an input panel in each state below.
    EXPECT_EQ(states(m, order), "----++++---") << "empty";
    m.add(at({10, 10, 60, 40}));
    EXPECT_EQ(states(m, order), "+++-+++++--") << "one item";
    m.copy({10, 10, 60, 40}, kUnsetButton);
    EXPECT_EQ(states(m, order), "+++++++++--") << "something copied";

    struct Row {
        const char* mode;
        std::uint32_t command;
        const char* states;
    } rows[] = {
        {"SEL", kSet, "X----------"},
        {"DEL", kDelete, "-X----+----"},
        {"CPY", kCopy, "--X---+----"},
        {"MKB", kMakeButton, "----X-+----"},
        {"MKT", kMakeText, "-----X+----"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(applyModeCommand(PanelKind::Input, m.modes(), row.command));
        EXPECT_EQ(states(m, order), row.states) << row.mode;
        // The same command a second time switches its mode off, so the next row starts with no
        // mode active.
        ASSERT_TRUE(applyModeCommand(PanelKind::Input, m.modes(), row.command));
    }
    // Set is ignored in a make mode; a make command is ignored in SEL.
    applyModeCommand(PanelKind::Input, m.modes(), kMakeButton);
    EXPECT_FALSE(applyModeCommand(PanelKind::Input, m.modes(), kSet));
    applyModeCommand(PanelKind::Input, m.modes(), kMakeButton);
    applyModeCommand(PanelKind::Input, m.modes(), kSet);
    EXPECT_FALSE(applyModeCommand(PanelKind::Input, m.modes(), kMakeText));
}

TEST(PanelModel, CommandStatesOfTheOutputPanelFollowTheRamMonitorService) {
    using namespace cmd;
    const std::vector<std::uint32_t> order{kSet,  kDelete, kCopy, kPaste,          kMakeLabel,       kMakeLed,
                                           kMakeText, kGrid, kLoad, kSave, kRamMonitorArea, kSamplingPeriod, kMakeButton};
    PanelModel<GuiOutputItem> m(PanelKind::Output);
    GuiOutputItem label;
    label.rect = {10, 10, 60, 40};
    m.add(label);
    EXPECT_EQ(states(m, order), "+++-++++++---");
    m.modes().ramMonitorService = true;
    // The service enables exactly RamMonitorArea and SamplingPeriod; kMakeButton, last in the row,
    // stays disabled on an output panel.
    EXPECT_EQ(states(m, order), "+++-++++++++-");
    applyModeCommand(PanelKind::Output, m.modes(), kSet);
    EXPECT_EQ(states(m, order), "X------------") << "SEL";
    applyModeCommand(PanelKind::Output, m.modes(), kSet);
    applyModeCommand(PanelKind::Output, m.modes(), kMakeLed);
    EXPECT_EQ(m.modes().makeKind, kOutputLed);
    EXPECT_EQ(states(m, order), "-----X-+--++-") << "MKLED";
}

}  // namespace
}  // namespace qel::guiio
