/*
 * Drives the find dialog with simulated clicks and keys, and the folder selection through a UI
 * service that gives a prepared answer. A press of "&Find Next" changes the dialog's history at
 * once but reaches the owner as a queued event, so the tests run the event loop before they read
 * what SearchingView heard. Closing writes the history to the profile, from which the next dialog
 * fills itself. An owned dialog deletes itself by a deferred delete, which the tests deliver by
 * hand and watch through a QPointer.
 */
#include "host/frame/dialogs/find_dlg.h"
#include "host/frame/dialogs/folder_select_dlg.h"
#include "host/frame/profile/profile_functions.h"
#include "platform/ui/ui_services.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using qel::host::test::QtWidgetTest;

// A view that records what its find dialog tells it.
class SearchingView : public QWidget {
public:
    std::vector<int> heard;
    bool event(QEvent* e) override {
        // Other events must still reach QWidget; the dialog's own are kept as codes in order of
        // arrival.
        if (e->type() != FindDialogEvent::kType) return QWidget::event(e);
        heard.push_back(static_cast<FindDialogEvent*>(e)->code());
        return true;
    }
};

class FindDialogTest : public QtWidgetTest {
protected:
    void findNext(CFindDlg& dialog, const QString& text) {
        // setEditText changes the edit line alone, so an entry found in the list later was put
        // there by the click.
        dialog.FindCombo()->setEditText(text);
        QTest::mouseClick(dialog.FindNextButton(), Qt::LeftButton);
    }
};

TEST_F(FindDialogTest, DefaultsAndClickedSwitches) {
    CFindDlg dialog;
    dialog.show();
    EXPECT_TRUE(dialog.DownButton()->isChecked());
    EXPECT_TRUE(dialog.MatchCaseBox()->isChecked());
    EXPECT_FALSE(dialog.WildCardBox()->isChecked());
    EXPECT_EQ(dialog.SearchDown(), 1);
    QTest::mouseClick(dialog.WildCardBox(), Qt::LeftButton);
    EXPECT_EQ(dialog.WildCard(), 1);  // flipped without a "&Find Next"
    EXPECT_EQ(dialog.MatchCase(), 1);
    QTest::mouseClick(dialog.UpButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.SearchDown(), 0);
    dialog.SetFindString("counter");
    EXPECT_EQ(dialog.GetFindString(), "counter");
    qel::host::test::saveScreenshot(dialog, "find-dialog.png");
}

TEST_F(FindDialogTest, HistoryMovesRepeatsUpAndKeepsSixteen) {
    SearchingView view;
    QPointer<CFindDlg> dialog = new CFindDlg(FindOwner{&view});  // deletes itself once closed
    dialog->Create();
    // Seventeen texts for sixteen places: text16 ends up first, text0 drops off and text1 is last,
    // at index 15.
    for (int i = 0; i < 17; ++i) findNext(*dialog, QString("text%1").arg(i));
    EXPECT_EQ(dialog->FindCombo()->count(), 16);
    EXPECT_EQ(dialog->FindCombo()->itemText(0), "text16");
    EXPECT_EQ(dialog->FindCombo()->itemText(15), "text1");
    // text5 stands at index 11 by now; using it again moves it to the front instead of adding a
    // second entry, so the count stays 16.
    findNext(*dialog, "text5");
    EXPECT_EQ(dialog->FindCombo()->itemText(0), "text5");
    EXPECT_EQ(dialog->FindCombo()->count(), 16);
    // "&Find Next" reaches the owner once the event loop runs.
    EXPECT_TRUE(view.heard.empty());
    QApplication::processEvents();
    // Seventeen presses in the loop and one for the repeat.
    EXPECT_EQ(view.heard.size(), 18u);

    // Enter presses "&Find Next"; it never closes the dialog.
    dialog->FindCombo()->setEditText("enter");
    QTest::keyClick(dialog.data(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->FindCombo()->itemText(0), "enter");

    // Escape closes: the owner hears it once, the history is written.
    view.heard.clear();
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    QApplication::processEvents();
    // processEvents() leaves deferred deletes waiting, so this one is delivered by hand; until
    // then the QPointer is not null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(std::count(view.heard.begin(), view.heard.end(), FindDialogEvent::kClosed), 1);
    // Find0 holds the newest text. The default "-" would show that the key was not written.
    EXPECT_EQ(AfxGetProfileString("History", "Find0", "-"), "enter");
    EXPECT_EQ(AfxGetProfileString("History", "Find1", "-"), "text5");

    // A new dialog starts with the saved history.
    CFindDlg again;
    EXPECT_EQ(again.FindCombo()->itemText(0), "enter");
    EXPECT_EQ(again.History().GetSize(), 16);
}

TEST_F(FindDialogTest, CloseByTheOwnerIsNotReportedToIt) {
    SearchingView view;
    QPointer<CFindDlg> dialog = new CFindDlg(FindOwner{&view});
    dialog->Create();
    dialog->Close();
    // Runs the loop before the check, as a notice still in the queue would go unheard and the test
    // would pass for the wrong reason.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.heard.empty());
    EXPECT_TRUE(dialog.isNull());
}

// Picks the folder it was told to and remembers what it was asked.
class FolderAnswer final : public qel::ui::UiServices {
public:
    std::string answer;
    std::string askedTitle, askedStart;
    qel::ui::Answer messageBox(std::string_view, std::string_view, qel::ui::Buttons,
                               qel::ui::Icon) override {
        return qel::ui::Answer::Ok;
    }
    void beep() override {}
    std::unique_ptr<qel::ui::ProgressDialog> openProgress(std::string_view, std::string_view,
                                                          bool) override {
        return nullptr;
    }
    bool ask(std::string_view, std::string_view) override { return false; }
    std::string chooseFolder(std::string_view title, std::string_view start) override {
        // Copied into strings, because the views need not outlive the call.
        askedTitle = title;
        askedStart = start;
        return answer;
    }
};

TEST_F(FindDialogTest, FolderSelectionStartsOnlyAtAnExistingFolder) {
    auto ui = std::make_shared<FolderAnswer>();
    qel::ui::installUiServices(ui);
    std::string title = "Select the source folder";
    std::string start = folder_.path().string();
    CFolderSelectDlg existing(title.c_str(), start.c_str());
    title = "changed";  // copied, not kept by address
    start = "/elsewhere";
    EXPECT_EQ(existing.GetPathName(), "");
    ui->answer = (folder_.path() / "src").string();
    EXPECT_EQ(existing.DoModal(), CFolderSelectDlg::kOk);
    EXPECT_EQ(ui->askedTitle, "Select the source folder");
    EXPECT_EQ(ui->askedStart, folder_.path().string());
    EXPECT_EQ(existing.GetPathName().toStdString(), ui->answer);
    // The last part of the chosen path.
    EXPECT_EQ(existing.GetDisplayName(), "src");

    // A folder that does not exist, an empty name and null all come to an empty start folder.
    for (const char* missing : {"/no/such/folder", "", static_cast<const char*>(nullptr)}) {
        CFolderSelectDlg dialog("Pick", missing);
        EXPECT_EQ(dialog.StartFolder(), "");
    }
    EXPECT_EQ(CFolderSelectDlg("Pick", "/").StartFolder(), "/");

    ui->answer.clear();  // cancelled
    CFolderSelectDlg cancelled("Pick", "/");
    // An empty answer from the service counts as a cancel, and the path stays empty.
    EXPECT_EQ(cancelled.DoModal(), CFolderSelectDlg::kCancel);
    EXPECT_EQ(cancelled.GetPathName(), "");
    qel::ui::installUiServices(nullptr);
}

}  // namespace
