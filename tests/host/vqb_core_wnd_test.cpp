/*
 * Exercises the child window frame inside a real main window with an MDI area: menu merging,
 * window numbers, saved placement, tool bar styles and customising, and dropped files. The fixture
 * builds the main window, and open() takes a frame through the steps a window needs: into the
 * area, view set, OnCreate, show. What a frame does when it opens or closes depends on state
 * outside it: the Initial, Resume and Quit flags of vqbApp(), the profile entries and some static
 * members of the frame class. So tests write that state before opening a frame and read the
 * profile back after closing it.
 */
#include "host/frame/profile/profile_functions.h"
#include "host/frame/toolbar/toolbar_customize_dialog.h"
#include "host/frame/toolbar/toolbar_layout.h"
#include "host/frame/views/core_view.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/app/frame_count.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/dropped_files.h"
#include "platform/window/window_registry.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QApplication>
#include <QDropEvent>
#include <QMainWindow>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using namespace qel::host;
using qel::host::test::QtWidgetTest;
using qel::host::test::saveScreenshot;

// A main window that records the files handed to it.
class RecordingMain : public QMainWindow {
public:
    // The handler captures this, so the object must stay at one address while it is registered. It
    // answers 1 for a drop it took and 0 for other messages.
    RecordingMain()
        : registration_(qel::win::windowRegistry().registerWindow(
              [this](const qel::win::WindowMessage& message) -> qel::win::LResult {
                  if (message.id != kDropFilesMessage) return 0;
                  // wParam carries a pointer to the sender's list. The paths are copied during the
                  // call, so the list need not live on after it.
                  for (const std::string& path :
                       reinterpret_cast<const DroppedFiles*>(message.wParam)->paths)
                      dropped.append(QString::fromStdString(path));
                  return 1;
              })) {
        // The handle exists once the member is initialised, hence the body and not the initialiser
        // list. Frames reach this window through the application.
        vqbApp().SetMainWindow(registration_.handle());
    }
    // The application forgets the handle before the registration member is destroyed, so nothing
    // looks up a window that has gone.
    ~RecordingMain() override { vqbApp().SetMainWindow(nullptr); }

    // Declared before the registration: members are destroyed in reverse order, so the handler
    // ends before the list it appends to.
    QStringList dropped;

private:
    qel::win::WindowRegistration registration_;
};

// Drops the files on the widget as a drag from outside would.
void dropFiles(QWidget* target, const QStringList& files) {
    // Both events point at this object. sendEvent returns when the event is handled, so a local is
    // enough.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files) urls.append(QUrl::fromLocalFile(file));
    data.setUrls(urls);
    // The enter event comes first, as in a real drag. Its acceptance is not looked at here: the
    // tests judge by who received the files.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// A data window kind like the dump window: a tool bar of two buttons and a
// separator, and its own "&Option" popup.
class DumpFrame : public CVqbCoreWnd {
public:
    // Passing 0 for buttons gives a kind without a tool bar, although the default layout and the
    // texts are still filled in.
    explicit DumpFrame(QMenu* windowMenu, int buttons = 3) {
        m_strWndName = "DumpWindow";
        m_strTitle = "Dump Window";
        m_pWindowMenu = windowMenu;
        // A 0 in a layout is a separator, so this is Refresh, separator, Jump: three entries,
        // which is the default count.
        m_DefaultButtons = {41200, 0, 41201};
        // Find is offered but not on the bar at first.
        m_ButtonTexts = {{41200, "Refresh"}, {41201, "Jump"}, {41202, "Find"}};
        m_nDefaultButtonCount = buttons;
        // The id ties the kind to its files and to the saved WindowID list: tests below map .dmp
        // files to 5 and expect "5,5,5," for three closed windows.
        SetWinID(5);
    }
};

// Fixture with a main window, three menus and an empty MDI area. Frames opened in a test share one
// popup menu, as windows of one kind do.
class ChildFrameTest : public QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        main_ = std::make_unique<RecordingMain>();
        main_->menuBar()->addMenu("&File");
        // The merged popup is expected just before this menu, so its text and its place in the bar
        // matter to the tests.
        main_->menuBar()->addMenu("&BasicWindows");
        main_->menuBar()->addMenu("&Help");
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(900, 700);
        // The menu has no Qt parent and belongs to the fixture. Frames hold a plain pointer to it,
        // so it has to outlive them.
        dumpMenuOwner_ = std::make_unique<QMenu>();
        dumpMenu_ = dumpMenuOwner_.get();
        dumpMenu_->addMenu("&Option")->addAction("&Font...")->setData(42000u);
        main_->show();
    }
    // The main window goes first and takes the area and its frames along, while the menu they
    // point to still exists. The base class cleans up last.
    void TearDown() override {
        main_.reset();
        dumpMenuOwner_.reset();
        QtWidgetTest::TearDown();
    }

    // Returns a shown frame owned by the MDI area. The view is set before OnCreate, which counts
    // on it. EXPECT is used because ASSERT returns without a value and would not compile in a
    // function that returns a pointer.
    DumpFrame* open(int buttons = 3) {
        auto* frame = new DumpFrame(dumpMenu_, buttons);
        area_->addSubWindow(frame);
        frame->SetView(new CCoreView);
        EXPECT_EQ(frame->OnCreate(), 0);
        frame->show();
        return frame;
    }

    QStringList menuTexts() const {
        QStringList texts;
        for (QAction* action : main_->menuBar()->actions()) texts.append(action->text());
        return texts;
    }

    // A null value removes the entry and a null key the whole section, as with the Windows call.
    // The table tests use this to start each case afresh.
    void write(const char* section, const char* key, const char* value) {
        AfxWriteProfileString(section, key, value, nullptr);
    }

    std::unique_ptr<RecordingMain> main_;
    // Owned by the main window as its central widget, so the pointer is dead once main_ is reset.
    QMdiArea* area_ = nullptr;
    std::unique_ptr<QMenu> dumpMenuOwner_;
    QMenu* dumpMenu_ = nullptr;
};

// The popup follows the active window: it must come once, not once per frame of the kind, and
// leave with the last frame.
TEST_F(ChildFrameTest, OptionPopupMergedBeforeBasicWindowsWhileActive) {
    DumpFrame* first = open();
    area_->setActiveSubWindow(first);
    EXPECT_EQ(menuTexts(), QStringList({"&File", "&Option", "&BasicWindows", "&Help"}));
    // Another window of the kind taking over leaves one popup.
    DumpFrame* second = open();
    area_->setActiveSubWindow(second);
    EXPECT_EQ(menuTexts(), QStringList({"&File", "&Option", "&BasicWindows", "&Help"}));
    second->close();
    first->close();
    // Checked after both closes, as closing the second may hand activation, and with it the popup,
    // back to the first.
    EXPECT_EQ(menuTexts(), QStringList({"&File", "&BasicWindows", "&Help"}));
}

TEST_F(ChildFrameTest, SectionAndKeyNames) {
    DumpFrame* frame = open();
    QString section, key;
    // For a window resumed at start-up the key carries the window number, so several windows of
    // one kind have entries of their own. Otherwise the kind's name serves as both section and
    // key.
    frame->Get_SectionKeyName_for_Initial(section, key);
    EXPECT_EQ(section, "Resume");
    EXPECT_EQ(key, "DumpWindow1");
    frame->Get_SectionKeyName_for_NotInitial(section, key);
    EXPECT_EQ(section, "DumpWindow");
    EXPECT_EQ(key, "DumpWindow");
}

TEST_F(ChildFrameTest, WindowNumbersThroughResumeAndShutDown) {
    vqbApp().SetInitial(1);
    vqbApp().SetResume(1);
    // The four numbers before the last are left, right, top and bottom, not a Qt x, y, width,
    // height. In the second entry 40,440,30,330 gives a window at (40, 30) of 440-40=400 by
    // 330-30=300.
    write("Resume", "DumpWindow1Placement", "44,0,1,-1,-1,-1,-1,10,310,10,210,1");
    write("Resume", "DumpWindow2Placement", "44,0,1,-1,-1,-1,-1,40,440,30,330,1");
    write("Resume", "DumpWindow3Placement", "44,0,1,-1,-1,-1,-1,70,370,50,250,1");
    DumpFrame* windows[] = {open(), open(), open()};
    EXPECT_EQ(windows[0]->GetWindowNumber(), 1);
    EXPECT_EQ(windows[1]->GetWindowNumber(), 2);
    EXPECT_EQ(windows[2]->GetWindowNumber(), 3);
    EXPECT_EQ(windows[1]->geometry(), QRect(40, 30, 400, 300));

    // With start-up over and the quit flag set, a close writes the numbered Resume entry that the
    // next start reads.
    vqbApp().SetInitial(0);
    vqbApp().SetQuitFlag(1);
    // Each close adds its window id and a comma to this list, so it is set before the first close.
    write("Resume", "WindowID", "");
    // Closed in order at shut-down, each counts the windows of its kind
    // still open: the first closed becomes the third.
    windows[0]->close();
    windows[1]->close();
    windows[2]->close();
    // The first window was number 1 on opening but is one of three when closed, so its rectangle
    // 10,310,10,210 moves from entry 1 to entry 3. The middle one keeps entry 2.
    EXPECT_EQ(profileValue("Resume", "DumpWindow3Placement"), "44,0,1,-1,-1,-1,-1,10,310,10,210,1");
    EXPECT_EQ(profileValue("Resume", "DumpWindow2Placement"), "44,0,1,-1,-1,-1,-1,40,440,30,330,1");
    EXPECT_EQ(profileValue("Resume", "DumpWindow1Placement"), "44,0,1,-1,-1,-1,-1,70,370,50,250,1");
    EXPECT_EQ(profileValue("Resume", "WindowID"), "5,5,5,");
    // The kind's own size and position are those of the last window closed: 370-70=300 by
    // 250-50=200 at (70, 50).
    EXPECT_EQ(profileValue("DumpWindow", "WindowSize"), "300,200");
    EXPECT_EQ(profileValue("DumpWindow", "WindowPos"), "70,50");
}

// Outside start-up the kind's saved size is judged first and the position after it: a bad size
// discards a good position, but a bad position leaves the size in force.
TEST_F(ChildFrameTest, KindPlacementAfterStartUp) {
    struct Case {
        const char* size;
        const char* pos;
        bool sizeApplied;
        bool posApplied;
    };
    // The last two positions are well formed but useless. At 890 at most 10 pixels of a 900 pixel
    // wide main window remain, and a 300 wide window at -400 ends at -100.
    const Case cases[] = {
        {nullptr, nullptr, false, false},
        {"300;200", "20,30", false, false},   // malformed size: default place
        {"300,200", nullptr, true, false},
        {"300,200", "20,30,", true, false},   // malformed position
        {"300,200", "20,30", true, true},
        {"300,200", "890,30", true, false},   // no caption left inside the area
        {"300,200", "-400,30", true, false},
    };
    for (const Case& c : cases) {
        write("DumpWindow", "WindowSize", c.size);
        write("DumpWindow", "WindowPos", c.pos);
        auto* frame = new DumpFrame(dumpMenu_);
        area_->addSubWindow(frame);
        // A start size and place that match no saved value, so a value that was not applied can be
        // told from one that was. They must be set before OnCreate, which is why open() is not
        // used.
        frame->resize(222, 111);
        frame->move(7, 9);
        ASSERT_EQ(frame->OnCreate(), 0);
        // A null pointer streams as "(null)" in a gtest message, so cases without an entry need no
        // special treatment.
        EXPECT_EQ(frame->size() == QSize(300, 200), c.sizeApplied) << c.size << " " << c.pos;
        EXPECT_EQ(frame->pos() == QPoint(20, 30), c.posApplied) << c.size << " " << c.pos;
        if (c.sizeApplied && !c.posApplied) {
            EXPECT_EQ(frame->pos(), QPoint(7, 9));
        }
        // Taken out of the area first, so that deleting the frame leaves nothing behind there for
        // the next case.
        area_->removeSubWindow(frame);
        delete frame;
        // Removes the whole section, so the next case sees just its own two entries.
        write("DumpWindow", nullptr, nullptr);
    }
}

// A saved rectangle past the screen (a damaged file) would have the window
// laid out and painted at that size: either path limits it to the screen.
TEST_F(ChildFrameTest, SavedRectanglesAreLimitedToTheScreen) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    struct Case {
        const char* placement;  // resumed at start-up, else the kind's size
        const char* size;
        QRect expected;
    };
    // In the third case right minus left is 2147483647+5, more than a 32-bit int holds, and the
    // width must still come out as the screen's. In the fourth the left edge itself is pulled in
    // to -kFarthestCoordinate. The last has no position, so the window stays at (7, 9).
    const Case cases[] = {
        {"44,0,1,-1,-1,-1,-1,10,310,20,220,1", nullptr, QRect(10, 20, 300, 200)},
        {"44,0,1,-1,-1,-1,-1,10,310,20,16777215,1", nullptr, QRect(10, 20, 300, screen.height())},
        {"44,0,1,-1,-1,-1,-1,-5,2147483647,20,2147483647,1", nullptr,
         QRect(-5, 20, screen.width(), screen.height())},
        {"44,0,1,-1,-1,-1,-1,-2147483647,2147483647,0,100,1", nullptr, QRect(-kFarthestCoordinate, 0, screen.width(), 100)},
        {nullptr, "16777215,2147483647", QRect(7, 9, screen.width(), screen.height())},
    };
    for (const Case& c : cases) {
        // Each case has one of the two strings, so the trace text is not null.
        SCOPED_TRACE(c.placement ? c.placement : c.size);
        // The flags choose the path: with both set the numbered Resume entry is read, with both
        // clear the kind's WindowSize.
        vqbApp().SetInitial(c.placement ? 1 : 0);
        vqbApp().SetResume(c.placement ? 1 : 0);
        write("Resume", "DumpWindow1Placement", c.placement);
        write("DumpWindow", "WindowSize", c.size);
        auto* frame = new DumpFrame(dumpMenu_);
        area_->addSubWindow(frame);
        frame->SetView(new CCoreView);
        frame->resize(222, 111);
        frame->move(7, 9);
        ASSERT_EQ(frame->OnCreate(), 0);
        EXPECT_EQ(frame->geometry(), c.expected);
        area_->removeSubWindow(frame);
        delete frame;
        write("Resume", nullptr, nullptr);
        write("DumpWindow", nullptr, nullptr);
    }
    // The flags belong to the application object and not to a frame, so they are put back by hand.
    vqbApp().SetInitial(0);
    vqbApp().SetResume(0);
}

// The saved place goes to the first window of a kind. A second one there would cover it exactly,
// so it takes the size and stays where it was put.
TEST_F(ChildFrameTest, SecondWindowOfAKindGetsSavedSizeAtDefaultPosition) {
    write("DumpWindow", "WindowSize", "300,200");
    write("DumpWindow", "WindowPos", "20,30");
    DumpFrame* first = open();
    EXPECT_EQ(first->geometry(), QRect(20, 30, 300, 200));
    auto* second = new DumpFrame(dumpMenu_);
    area_->addSubWindow(second);
    second->SetView(new CCoreView);  // the frame's view exists when it is created
    // Stands in for the place the area would choose. It differs from the saved 20,30, so a wrongly
    // applied position would show.
    second->move(60, 70);
    ASSERT_EQ(second->OnCreate(), 0);
    EXPECT_EQ(second->geometry(), QRect(60, 70, 300, 200));
}

// The same kind name in a class of its own, as the program window is a
// source window.
class DerivedDumpFrame : public DumpFrame {
public:
    using DumpFrame::DumpFrame;
};

TEST_F(ChildFrameTest, FramesOfAKindAreCountedByTheirExactClass) {
    DumpFrame* first = open();
    EXPECT_EQ(CountFramesOfKind(*first), 1);
    DumpFrame* second = open();
    EXPECT_EQ(CountFramesOfKind(*first), 2);
    // It has the same window name as the two frames before it. Counting by name would give 3,
    // counting by class gives 1 here and leaves 2 for the others.
    auto* derived = new DerivedDumpFrame(dumpMenu_);
    area_->addSubWindow(derived);
    derived->SetView(new CCoreView);
    ASSERT_EQ(derived->OnCreate(), 0);
    EXPECT_EQ(CountFramesOfKind(*derived), 1);
    EXPECT_EQ(CountFramesOfKind(*second), 2);
    // A closed window's view has left the document.
    delete first;
    EXPECT_EQ(CountFramesOfKind(*second), 1);
}

TEST_F(ChildFrameTest, ClosedMinimisedResumesMinimisedThenRestoresItsRectangle) {
    DumpFrame* frame = open();
    // Set before minimising: this normal rectangle is the one that must be saved, not that of the
    // minimised window.
    frame->setGeometry(30, 40, 320, 220);
    frame->showMinimized();
    vqbApp().SetQuitFlag(1);
    frame->close();
    const std::string saved = profileValue("Resume", "DumpWindow1Placement");
    // 30+320=350 and 40+220=260 give the right and bottom edges. The second and third fields are 1
    // and 6, against 0 and 1 for the normal windows in the numbering test.
    EXPECT_EQ(saved, "44,1,6,-1,-1,-1,-1,30,350,40,260,1");

    // Switches from shutting down to starting up, so that the next open reads the entry just
    // written.
    vqbApp().SetQuitFlag(0);
    vqbApp().SetInitial(1);
    vqbApp().SetResume(1);
    DumpFrame* resumed = open();
    EXPECT_TRUE(resumed->isMinimized());
    resumed->showNormal();
    EXPECT_EQ(resumed->geometry(), QRect(30, 40, 320, 220));
}

TEST_F(ChildFrameTest, StyleCommandsAndTheirStates) {
    write("DumpWindow", "ButtonLabel", "1");
    write("DumpWindow", "ListButton", "1");
    DumpFrame* frame = open();
    ASSERT_TRUE(frame->HasToolBar());
    EXPECT_EQ(frame->ToolBar()->actions().size(), 3);
    // Labels and list style together put the text beside the icon. List style means nothing
    // without labels, as the next steps show.
    EXPECT_EQ(frame->ToolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(frame->OnUpdateCommand(CVqbCoreWnd::kCmdToolBarList).checked);

    frame->OnViewToolBarLabel();  // labels off take labels on the right along
    EXPECT_EQ(frame->ToolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(frame->OnUpdateCommand(CVqbCoreWnd::kCmdToolBarList).enabled);
    EXPECT_FALSE(frame->OnUpdateCommand(CVqbCoreWnd::kCmdToolBarList).checked);
    // A static member shared by the frames: a toggle in one window is remembered outside it.
    EXPECT_EQ(CVqbCoreWnd::m_bPrevBarLabel, 0);
    frame->OnViewToolBarLabel();
    // Labels come back without the list style that was dropped with them, so the text now stands
    // under the icon.
    EXPECT_EQ(frame->ToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    frame->OnViewToolBarFlat();
    EXPECT_TRUE(frame->OnUpdateCommand(CVqbCoreWnd::kCmdToolBarFlat).checked);
    EXPECT_FALSE(frame->OnUpdateCommand(CVqbCoreWnd::kCmdFileSave).enabled);

    frame->OnViewToolBar();
    EXPECT_FALSE(frame->ToolBar()->isVisible());
    frame->close();
    // The styles reach the profile when the frame closes. ListButton was "1" at the start and is
    // now "0", because switching labels off cleared it.
    EXPECT_EQ(profileValue("DumpWindow", "DispToolBar"), "0");
    EXPECT_EQ(profileValue("DumpWindow", "FlatButton"), "1");
    EXPECT_EQ(profileValue("DumpWindow", "ButtonLabel"), "1");
    EXPECT_EQ(profileValue("DumpWindow", "ListButton"), "0");
    // These statics outlive the frame and this test. Left alone they would carry its choices into
    // tests that run later.
    CVqbCoreWnd::m_bPrevBarFlat = 0;
    CVqbCoreWnd::m_bPrevBarLabel = 1;
    CVqbCoreWnd::m_bPrevBarList = 1;
}

TEST_F(ChildFrameTest, RearrangingDownToSeparatorsRestoresTheDefaultLayout) {
    DumpFrame* frame = open();
    QToolBar* bar = frame->ToolBar();
    EXPECT_EQ(frame->OnTBNQuery(true), 0);
    EXPECT_EQ(frame->OnTBNQuery(false), 1);
    // Leaves a bar with a lone separator, a layout nobody could use. Ending the adjustment then
    // has to refill this same bar with the three default entries.
    bar->clear();
    bar->addSeparator();
    frame->OnTBNEndAdjust();
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[0]->data().toUInt(), 41200u);
    EXPECT_TRUE(bar->actions()[1]->isSeparator());
    // A layout with a command in it is kept; Reset brings the default back.
    bar->removeAction(bar->actions()[0]);
    frame->OnTBNEndAdjust();
    EXPECT_EQ(bar->actions().size(), 2);
    frame->OnTBNReset();
    EXPECT_EQ(bar->actions().size(), 3);
}

// The kind's rearranged buttons, kept in the per-user layout file under the
// kind's name.
class ChildToolBarCustomizeTest : public ChildFrameTest {
protected:
    void SetUp() override {
        ChildFrameTest::SetUp();
        // The application object is shared between tests, so its name is kept to be put back in
        // TearDown.
        previousName_ = vqbApp().ApplicationName();
        vqbApp().SetApplicationName("qelchild");
        // The layout file is found by application name. This must be the name set just above, or
        // the tests would read another file than the frames write.
        file_ = toolBarLayoutFile("qelchild");
    }
    void TearDown() override {
        vqbApp().SetApplicationName(previousName_);
        ChildFrameTest::TearDown();
    }
    // Finds the button by its Qt object name, so "add", "remove" and "close" must stay the names
    // the dialog gives them.
    static void click(ToolBarCustomizeDialog* dialog, const char* name, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(name), Qt::LeftButton, keys);
    }
    static QStringList texts(const QListWidget* list) {
        QStringList all;
        for (int row = 0; row < list->count(); ++row) all.append(list->item(row)->text());
        return all;
    }

    std::string previousName_;
    std::filesystem::path file_;
};

TEST_F(ChildToolBarCustomizeTest, CustomizeFromThePopupKeepsTheButtonsForTheKind) {
    ASSERT_FALSE(file_.empty());
    // rfind with position 0 tests for a prefix: the file has to lie in the test's own folder
    // before anything is written to it.
    ASSERT_EQ(file_.string().rfind(folder_.path().string(), 0), 0u);
    // Stored without a kind name in the same file. It must not leak into the frame's buttons and
    // must survive the frame's save, which is checked after the close.
    ASSERT_TRUE(writeToolBarLayout(file_, {41200, 0, 41204}));  // the main tool bar's
    DumpFrame* frame = open();
    EXPECT_EQ(frame->GetToolBarButtons(), (ToolBarButtons{41200, 0, 41201}));

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(3, 3),
                                 frame->ToolBar()->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(frame->ToolBar(), &rightClick);
    // The menu can be fetched here because the event returns while the popup is still open. A menu
    // that ran its own loop would block the test.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions().at(3)->text(), "Customize...");
    menu->actions().at(3)->trigger();
    menu->close();
    ToolBarCustomizeDialog* dialog = frame->CustomizeDialog();
    ASSERT_NE(dialog, nullptr);
    // Separator stays on offer although the bar has one, since it may be used again. Of the
    // buttons, those not yet on the bar are listed.
    EXPECT_EQ(texts(dialog->availableList()), (QStringList{"Separator", "Find"}));
    EXPECT_EQ(texts(dialog->currentList()), (QStringList{"Refresh", "Separator", "Jump"}));

    // Find after Refresh; the separator cannot go while Shift is held.
    dialog->availableList()->setCurrentRow(1);
    dialog->currentList()->setCurrentRow(0);
    click(dialog, "add");
    EXPECT_EQ(frame->GetToolBarButtons(), (ToolBarButtons{41200, 41202, 0, 41201}));
    // Row 2 is the separator now: Find went in at row 1 and moved it down. Each change shows on
    // the bar at once, without waiting for the dialog to close.
    dialog->currentList()->setCurrentRow(2);
    click(dialog, "remove", Qt::ShiftModifier);
    EXPECT_EQ(frame->GetToolBarButtons(), (ToolBarButtons{41200, 41202, 0, 41201}));
    click(dialog, "remove");
    EXPECT_EQ(frame->GetToolBarButtons(), (ToolBarButtons{41200, 41202, 41201}));
    frame->resize(360, 160);
    QCoreApplication::processEvents();  // the bar lays its new buttons out
    saveScreenshot(*main_, "child-frame-toolbar-customised.png");
    saveScreenshot(*dialog, "child-frame-toolbar-customize-dialog.png");
    click(dialog, "close");
    // The closed dialog is deleted later through a posted event, and no event loop runs here to
    // deliver it. Sending it by hand lets the frame's pointer become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->CustomizeDialog(), nullptr);

    frame->close();
    // The kind's layout is written at close under its own name, beside the main tool bar's entry.
    EXPECT_EQ(readToolBarLayout(file_, "DumpWindow"), (ToolBarButtons{41200, 41202, 41201}));
    EXPECT_EQ(readToolBarLayout(file_), (ToolBarButtons{41200, 0, 41204}));
    DumpFrame* again = open();
    EXPECT_EQ(again->GetToolBarButtons(), (ToolBarButtons{41200, 41202, 41201}));
    // Reset brings the kind's default layout back.
    again->OnTBNReset();
    EXPECT_EQ(again->GetToolBarButtons(), (ToolBarButtons{41200, 0, 41201}));
}

TEST_F(ChildToolBarCustomizeTest, ClosingDuringTheCustomisationEndsItAndSavedNonsenseGivesTheDefaults) {
    DumpFrame* frame = open();
    frame->OnViewToolBarCustomize();
    ToolBarCustomizeDialog* dialog = frame->CustomizeDialog();
    ASSERT_NE(dialog, nullptr);
    // A second command while the dialog is open must keep the one there is, not open another over
    // the same bar.
    frame->OnViewToolBarCustomize();
    EXPECT_EQ(frame->CustomizeDialog(), dialog);
    // From the end backwards, so removing Jump does not shift Refresh away from row 0. What
    // remains is the separator.
    for (int row : {2, 0}) {
        dialog->currentList()->setCurrentRow(row);
        click(dialog, "remove");
    }
    EXPECT_EQ(frame->GetToolBarButtons(), (ToolBarButtons{0}));
    frame->close();
    // The close ends the customisation as the dialog would: a bar without a command falls back to
    // the defaults, and those are saved, not the lone 0.
    EXPECT_EQ(readToolBarLayout(file_, "DumpWindow"), (ToolBarButtons{41200, 0, 41201}));

    // Ids the kind does not have, repeats and words.
    std::ofstream(file_) << "[TOOLBAR]\nDumpWindow=999,0,abc\n";
    EXPECT_EQ(open()->GetToolBarButtons(), (ToolBarButtons{41200, 0, 41201}));
    // The repeat and the unknown id are dropped and the order is kept: 41201,41201,999,41200
    // becomes 41201,41200.
    std::ofstream(file_) << "[TOOLBAR]\nDumpWindow=41201,41201,999,41200\n";
    EXPECT_EQ(open()->GetToolBarButtons(), (ToolBarButtons{41201, 41200}));
}

TEST_F(ChildToolBarCustomizeTest, HiddenBarTakesItsSavedButtonsAndShowsThemLaidOut) {
    write("DumpWindow", "DispToolBar", "0");
    ASSERT_TRUE(writeToolBarLayout(file_, {41202, 0, 41200}, "DumpWindow"));
    DumpFrame* frame = open();
    frame->resize(360, 160);
    EXPECT_TRUE(frame->ToolBar()->isHidden());
    EXPECT_EQ(frame->GetToolBarButtons(), (ToolBarButtons{41202, 0, 41200}));
    frame->OnViewToolBar();
    // Showing the bar only schedules its layout. The positions below are meaningful once the
    // events have run.
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->ToolBar()->isVisible());
    // Right edge of the button before. Buttons that were never laid out would lie on top of each
    // other and fail the comparison.
    int right = 0;
    for (QAction* action : frame->ToolBar()->actions()) {
        const QWidget* button = frame->ToolBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_GE(button->x(), right);  // side by side, in order
        right = button->x() + button->width();
    }
}

TEST_F(ChildToolBarCustomizeTest, KindWithoutButtonsWritesNoLayout) {
    DumpFrame* frame = open(0);
    frame->OnViewToolBarCustomize();
    EXPECT_EQ(frame->CustomizeDialog(), nullptr);
    frame->close();
    // No value means the file has no entry for the kind: closing must not store an empty layout.
    EXPECT_FALSE(readToolBarLayout(file_, "DumpWindow"));
}

TEST_F(ChildFrameTest, KindWithoutButtonsHasNoToolBar) {
    DumpFrame* frame = open(0);
    EXPECT_FALSE(frame->HasToolBar());
    EXPECT_EQ(frame->ToolBar(), nullptr);
    for (std::uint32_t id : {CVqbCoreWnd::kCmdViewToolBar, CVqbCoreWnd::kCmdToolBarFlat,
                             CVqbCoreWnd::kCmdToolBarLabel, CVqbCoreWnd::kCmdToolBarList}) {
        EXPECT_FALSE(frame->OnUpdateCommand(id).enabled) << id;
    }
    // The command is disabled but can still be called directly. Without a bar it must change
    // nothing.
    frame->OnViewToolBarFlat();
    EXPECT_FALSE(frame->Style().flat);
    EXPECT_EQ(frame->ToolBarContextMenu(), nullptr);
}

TEST_F(ChildFrameTest, FileOfAnotherKindGoesToTheMainWindow) {
    // A static hook that maps a file to the window id of its kind, or -1 if none claims it. 5 is
    // this frame's own id and 7 is another kind's.
    CVqbCoreWnd::windowIdForFile = [](const QString& file) {
        return file.endsWith(".c") ? 7 : file.endsWith(".dmp") ? 5 : -1;
    };
    DumpFrame* frame = open();
    // The view of a kind that opens files.
    class FileView : public CCoreView {
    public:
        QStringList opened;
        bool event(QEvent* e) override {
            if (e->type() != DropFilesEvent::kType) return CCoreView::event(e);
            opened += static_cast<DropFilesEvent*>(e)->files();
            return true;
        }
    };
    auto* view = new FileView;
    // Replaces the plain view from open() with one that records the files it is told to open.
    frame->SetView(view);
    // One foreign file sends the whole drop to the main window, the .dmp file included, so a drop
    // is not split between two windows.
    dropFiles(frame, {"/tmp/main.c", "/tmp/memory.dmp"});
    dropFiles(frame, {"/tmp/notes.txt"});
    EXPECT_EQ(main_->dropped, QStringList({"/tmp/main.c", "/tmp/memory.dmp", "/tmp/notes.txt"}));
    dropFiles(frame, {"/tmp/memory.dmp"});
    // A drop made up of the frame's own kind goes to its view as an event, and the main window's
    // count stays at 3.
    EXPECT_EQ(main_->dropped.size(), 3);
    EXPECT_EQ(view->opened, QStringList({"/tmp/memory.dmp"}));
    // Dropped on the view, which takes no files, they reach the frame.
    dropFiles(view->viewport(), {"/tmp/memory.dmp"});
    EXPECT_EQ(view->opened, QStringList({"/tmp/memory.dmp", "/tmp/memory.dmp"}));
    EXPECT_EQ(area_->activeSubWindow(), frame);
    // The hook is static and would otherwise still answer in later tests.
    CVqbCoreWnd::windowIdForFile = nullptr;
}

}  // namespace
