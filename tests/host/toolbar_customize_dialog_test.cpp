// The "Customize Toolbar" dialog driven with mouse clicks: each change
// reaches the owner as the bar's ids, Shift refuses changes, Help asks for
// its topic and closing ends with the separators-only rule.
#include "host/frame/commands/command_table.h"
#include "host/frame/toolbar/toolbar_customize_dialog.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace qel::host::test {
namespace {

// Keeps what the dialog tells its owner: each reported bar in changes and each requested help
// topic in topics, both in order.
class ToolBarCustomizeDialogTest : public QtWidgetTest {
protected:
    // The first list holds the commands that can be offered, in their display order; the second is
    // the default bar, used by Reset and by the closing rule. A 0 stands for a separator.
    ToolBarCustomizer customizer(const ToolBarButtons& current) const {
        return ToolBarCustomizer({{kCmdGo, "Go"}, {kCmdCome, "Come"}, {kCmdStep, "Step"}, {kCmdStop, "Stop"}, {kCmdBreak, "Break"}},
                                 {kCmdGo, kCmdCome, 0, kCmdStep}, current);
    }
    // The callbacks hold this fixture's address, so a dialog built with them must not outlive the
    // test.
    ToolBarCustomizePorts ports() {
        ToolBarCustomizePorts ports;
        ports.changed = [this](const ToolBarButtons& buttons) { changes.push_back(buttons); };
        ports.help = [this](int topic) { topics.push_back(topic); };
        return ports;
    }
    static QStringList texts(const QListWidget* list) {
        QStringList all;
        for (int row = 0; row < list->count(); ++row) all.append(list->item(row)->text());
        return all;
    }
    static void click(const ToolBarCustomizeDialog& dialog, const char* name,
                      Qt::KeyboardModifiers keys = Qt::NoModifier) {
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        // The assertion returns from this helper only: with an unknown object name the test is
        // marked failed but goes on without the click.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, keys);
    }

    std::vector<ToolBarButtons> changes;
    std::vector<int> topics;
};

TEST_F(ToolBarCustomizeDialogTest, ClicksChangeTheBarAndShiftRefuses) {
    ToolBarCustomizeDialog dialog(customizer({kCmdStop, 0, kCmdGo}), ports(), nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The commands on the bar are left out of this list and the rest keep their order. The
    // separator stays on offer although the bar already has one.
    EXPECT_EQ(texts(dialog.availableList()), (QStringList{"Separator", "Come", "Step", "Break"}));
    EXPECT_EQ(texts(dialog.currentList()), (QStringList{"Stop", "Separator", "Go"}));

    // Added after the selected button, which the new one then is.
    dialog.availableList()->setCurrentRow(1);
    dialog.currentList()->setCurrentRow(0);
    // Row 1 is Come and row 0 of the bar is Stop, so Come lands at index 1 and leaves the
    // available list.
    click(dialog, "add");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), (ToolBarButtons{kCmdStop, kCmdCome, 0, kCmdGo}));
    EXPECT_EQ(texts(dialog.availableList()), (QStringList{"Separator", "Step", "Break"}));
    EXPECT_EQ(dialog.currentList()->currentRow(), 1);

    // Shift held: nothing is removed or moved, and the owner hears nothing.
    click(dialog, "remove", Qt::ShiftModifier);
    click(dialog, "moveUp", Qt::ShiftModifier);
    // Still only the report from the add: a refused change makes no report.
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(texts(dialog.currentList()), (QStringList{"Stop", "Come", "Separator", "Go"}));

    // Come is still selected at index 1. It changes places with the separator, and the selection
    // follows it to index 2, so the remove after it takes Come again.
    click(dialog, "moveDown");
    EXPECT_EQ(changes.back(), (ToolBarButtons{kCmdStop, 0, kCmdCome, kCmdGo}));
    EXPECT_EQ(dialog.currentList()->currentRow(), 2);
    click(dialog, "remove");
    EXPECT_EQ(changes.back(), (ToolBarButtons{kCmdStop, 0, kCmdGo}));
    // Come returns to its place in the command order, before Step, not to the end of the list.
    EXPECT_EQ(texts(dialog.availableList()), (QStringList{"Separator", "Come", "Step", "Break"}));

    click(dialog, "help");
    EXPECT_EQ(topics, (std::vector<int>{1590}));

    // A reset is reported to the owner like other changes, with the whole default bar.
    click(dialog, "reset");
    EXPECT_EQ(changes.back(), (ToolBarButtons{kCmdGo, kCmdCome, 0, kCmdStep}));
    EXPECT_EQ(texts(dialog.currentList()), (QStringList{"Go", "Come", "Separator", "Step"}));
    dialog.currentList()->setCurrentRow(1);
    // After the reset Go, Come and Step are on the bar, so the list reads Separator, Stop, Break.
    dialog.availableList()->setCurrentRow(2);  // Break
    click(dialog, "add");
    saveScreenshot(dialog, "toolbar-customize-dialog.png");

    click(dialog, "close");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The bar has commands on it, so closing leaves it as it was, with Break at index 2 after the
    // selected Come.
    EXPECT_EQ(changes.back(), (ToolBarButtons{kCmdGo, kCmdCome, kCmdBreak, 0, kCmdStep}));
}

TEST_F(ToolBarCustomizeDialogTest, ClosingWithSeparatorsOnlyGivesTheDefaults) {
    ToolBarCustomizeDialog dialog(customizer({kCmdStop, 0}), ports(), nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.currentList()->setCurrentRow(0);
    // Taking Stop off leaves a single separator, which the dialog accepts while it is open; the
    // rule for such bars applies at closing.
    click(dialog, "remove");
    EXPECT_EQ(changes.back(), (ToolBarButtons{0}));
    // Nothing selected: the add goes to the end.
    dialog.currentList()->setCurrentRow(-1);
    dialog.availableList()->setCurrentRow(0);
    click(dialog, "add");
    // Separators may repeat, unlike commands.
    EXPECT_EQ(changes.back(), (ToolBarButtons{0, 0}));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Escape rejects the dialog, yet the rule still applies: two separators without a command are
    // replaced by the default bar, and the owner is told.
    EXPECT_EQ(changes.back(), (ToolBarButtons{kCmdGo, kCmdCome, 0, kCmdStep}));
}

}  // namespace
}  // namespace qel::host::test
