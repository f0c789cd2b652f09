/*
 * Drives ComboEditHook with key events on a dialog that holds two editable combo boxes and an edit
 * field, each with its own hook. A hook keeps the full list of names; typed text narrows the box's
 * items to those starting with it and completes the field to the first match, with the added part
 * selected so that the next key replaces it. The tests read the items, the text and the selection
 * back from the widgets, and each starts with empty fields.
 */
#include "host/frame/controls/combo_edit_hook.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

using qel::host::test::QtWidgetTest;

QStringList items(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts.append(box.itemText(i));
    return texts;
}

class CompletionTest : public QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        dialog_ = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(dialog_.get());
        // The reference lets the loop fill boxes_ itself. Adding a widget to the layout makes the
        // dialog its parent, so the raw pointers are never deleted here.
        for (QComboBox*& box : boxes_) {
            box = new QComboBox;
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            layout->addWidget(box);
        }
        edit_ = new QLineEdit;
        layout->addWidget(edit_);
        for (auto& hook : hooks_) hook = std::make_unique<ComboEditHook>();
        hooks_[0]->Install(boxes_[0]);
        hooks_[1]->Install(boxes_[1]);
        hooks_[2]->Install(edit_);
        auto& functions = hooks_[0]->List();
        // The numbers run parallel to the names: "main", third in the list, carries 0x300.
        functions.full = {"abc", "abd", "main", "ABC"};
        functions.dataA = {0x100, 0x200, 0x300, 0x400};
        functions.useA = true;
        hooks_[1]->List().full = {"main.c", "util.c"};
        hooks_[2]->List().full = {"abc", "abd"};
        dialog_->show();
    }
    void TearDown() override {
        // Deletes the controls while the hooks, members of the fixture, still exist, and before
        // the base fixture is taken down.
        dialog_.reset();
        QtWidgetTest::TearDown();
    }

    std::unique_ptr<QDialog> dialog_;
    QComboBox* boxes_[2] = {};
    QLineEdit* edit_ = nullptr;
    std::unique_ptr<ComboEditHook> hooks_[3];
};

TEST_F(CompletionTest, DropDownFillsAnEmptyBoxWithDataThenTypingNarrows) {
    QComboBox& box = *boxes_[0];
    ASSERT_EQ(box.count(), 0);
    hooks_[0]->OnDropDown();
    EXPECT_EQ(items(box), QStringList({"abc", "abd", "main", "ABC"}));
    EXPECT_EQ(box.itemData(2).toUInt(), 0x300u);
    // Clears whatever text the filling left in the field, so that the keys start from nothing.
    box.setEditText("");
    QTest::keyClicks(box.lineEdit(), "ab");
    EXPECT_EQ(items(box), QStringList({"abc", "abd"}));
    // The data moves with the names: "abd" is second in the narrowed list and keeps its 0x200.
    EXPECT_EQ(box.itemData(1).toUInt(), 0x200u);
    EXPECT_EQ(box.currentText(), "abc");
    EXPECT_EQ(box.lineEdit()->selectedText(), "c");

    // Backspace removes the completed part: "ab" stays, nothing completes.
    QTest::keyClick(box.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(box.currentText(), "ab");
    EXPECT_EQ(items(box), QStringList({"abc", "abd"}));
}

TEST_F(CompletionTest, NoMatchKeepsTheListAndClearingBringsAllBack) {
    QComboBox& box = *boxes_[0];
    QTest::keyClicks(box.lineEdit(), "ab");
    QTest::keyClicks(box.lineEdit(), "x");  // replaces the selected "c": "abx"
    EXPECT_EQ(box.currentText(), "abx");
    // Nothing starts with "abx", and the list from the last match stays instead of being emptied.
    EXPECT_EQ(items(box), QStringList({"abc", "abd"}));
    box.lineEdit()->selectAll();
    QTest::keyClick(box.lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(box.currentText(), "");
    EXPECT_EQ(items(box), QStringList({"abc", "abd", "main", "ABC"}));
    EXPECT_EQ(box.itemData(3).toUInt(), 0x400u);
}

// Typed into a focused box, as a user types: each key replaces the part the
// hook completed, so the text never runs on past the name.
TEST_F(CompletionTest, TypingIntoTheFocusedBoxReplacesWhatWasCompleted) {
    QComboBox& box = *boxes_[0];
    dialog_->activateWindow();
    box.lineEdit()->setFocus();
    // Focus needs an active window; without it the key checks below would say nothing about a
    // focused box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    ASSERT_TRUE(box.lineEdit()->hasFocus());
    QTest::keyClick(box.lineEdit(), Qt::Key_A);
    EXPECT_EQ(box.currentText(), "abc");
    EXPECT_EQ(box.lineEdit()->selectedText(), "bc");
    // "b" replaces the selected "bc" and is completed to "abc" again; "d" then replaces "c", which
    // gives "abd".
    QTest::keyClick(box.lineEdit(), Qt::Key_B);
    QTest::keyClick(box.lineEdit(), Qt::Key_D);
    EXPECT_EQ(box.currentText(), "abd");
}

TEST_F(CompletionTest, MatchingIsCaseSensitive) {
    QTest::keyClicks(boxes_[0]->lineEdit(), "AB");
    EXPECT_EQ(items(*boxes_[0]), QStringList({"ABC"}));
    EXPECT_EQ(boxes_[0]->currentText(), "ABC");
    QStringList matches;
    // A different case and an empty text both count as no match, even though "main" is in the
    // list.
    EXPECT_EQ(hooks_[0]->BuildMatchList("Ma", matches, false), 0);
    EXPECT_EQ(hooks_[0]->BuildMatchList("", matches, false), 0);
}

TEST_F(CompletionTest, EachBoxOnADialogHearsOnlyItsOwnControl) {
    QTest::keyClicks(boxes_[1]->lineEdit(), "u");
    EXPECT_EQ(boxes_[1]->currentText(), "util.c");
    EXPECT_EQ(boxes_[0]->count(), 0);
    EXPECT_EQ(boxes_[0]->currentText(), "");
    QTest::keyClicks(boxes_[0]->lineEdit(), "m");
    EXPECT_EQ(boxes_[0]->currentText(), "main");
    EXPECT_EQ(boxes_[1]->currentText(), "util.c");
}

TEST_F(CompletionTest, EditFieldCompletesToTheFirstMatch) {
    QTest::keyClicks(edit_, "a");
    EXPECT_EQ(edit_->text(), "abc");
    EXPECT_EQ(edit_->selectedText(), "bc");
    QTest::keyClick(edit_, Qt::Key_Backspace);  // removes the completion
    EXPECT_EQ(edit_->text(), "a");
    EXPECT_EQ(hooks_[2]->Kind(), ComboEditHook::ControlKind::Edit);
}

}  // namespace
