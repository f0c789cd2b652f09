/*
 * Drives the tab width dialog CTab through its edit field and checks m_nTab, the dialog's result
 * and the recorded message boxes. Typed text is evaluated first and checked against the range 1 to
 * 32 after that. The two failures differ: text that does not evaluate leaves m_nTab alone, while a
 * width out of range is stored and then refused. Either way the dialog stays open after one
 * message box.
 */
#include "host/frame/dialogs/expression_value.h"
#include "host/frame/dialogs/tab_dlg.h"
#include "qt_application_fixture.h"
#include "tests/host/host_fixture.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace qel::host::test {
namespace {

class TabDialogTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ensureQApplication();
    }
    std::vector<ui::UiCall> boxes() const { return ui_->callsOf(ui::UiCall::Kind::MessageBox); }
};

TEST_F(TabDialogTest, WidthsOutsideOneToThirtyTwoKeepTheDialogOpen) {
    struct Case {
        const char* typed;
        bool accepted;
        std::int32_t width;
    };
    // Both limits and the nearest value beyond each.
    for (const Case& c : {Case{"0", false, 0}, {"33", false, 33}, {"1", true, 1},
                          {"32", true, 32}}) {
        CTab dialog;
        dialog.m_nTab = 8;
        dialog.show();
        EXPECT_EQ(dialog.Edit()->text(), "8");
        // The recorder lives for the whole test, so boxes from earlier rows are still in the list
        // and only the increase counts.
        const std::size_t before = boxes().size();
        dialog.Edit()->setText(c.typed);
        QTest::keyClick(dialog.Edit(), Qt::Key_Return);  // the default button: OK
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.typed;
        // For 0 and 33 too, m_nTab holds the typed number and no longer the 8 it started with.
        EXPECT_EQ(dialog.m_nTab, c.width) << c.typed;
        if (!c.accepted) {
            ASSERT_EQ(boxes().size(), before + 1) << c.typed;
            EXPECT_NE(boxes().back().text.find("2204"), std::string::npos) << boxes().back().text;
        }
    }
}

TEST_F(TabDialogTest, NegativeWidthIsOutOfRange) {
    // What the expression front end gives for -1 once it can evaluate it.
    setExpressionEvaluator([](const std::string& text, int) -> std::optional<std::uint32_t> {
        // As a signed 32-bit width these bits are -1, below the lower limit. Compared unsigned,
        // they would be a huge number instead.
        if (text == "-1") return 0xFFFFFFFFu;
        return std::nullopt;
    });
    CTab dialog;
    dialog.m_nTab = 8;
    dialog.show();
    dialog.Edit()->setText("-1");
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nTab, -1);  // the rejected value stays
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes().back().text.find("2204"), std::string::npos) << boxes().back().text;
    // The evaluator is set for the whole process, so it is taken out before another test runs.
    setExpressionEvaluator(nullptr);
}

TEST_F(TabDialogTest, TextThatDoesNotEvaluateShowsTheCurrentError) {
    CTab dialog;
    dialog.m_nTab = 4;
    dialog.show();
    saveScreenshot(dialog, "tab-dialog.png");
    dialog.Edit()->setText("four");
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    // Evaluation failed before there was a number to store, so the old width is kept.
    EXPECT_EQ(dialog.m_nTab, 4);
    ASSERT_EQ(boxes().size(), 1u);
    // Cancel leaves the caller's width.
    dialog.reject();
    EXPECT_EQ(dialog.m_nTab, 4);
}

TEST_F(TabDialogTest, ExpressionsGoThroughTheEvaluator) {
    setExpressionEvaluator([](const std::string& text, int radix) -> std::optional<std::uint32_t> {
        // The dialog must ask for decimal, so that a plain "10" means ten columns.
        EXPECT_EQ(radix, 10);
        if (text == "TABS*2") return 16;
        return std::nullopt;
    });
    CTab dialog;
    dialog.show();
    dialog.Edit()->setText("TABS*2");
    dialog.OnOK();
    EXPECT_EQ(dialog.m_nTab, 16);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    setExpressionEvaluator(nullptr);
}

}  // namespace
}  // namespace qel::host::test
