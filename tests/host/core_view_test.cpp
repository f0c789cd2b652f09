/*
 * Drives the core views with synthetic mouse, drag and context menu events, and in places by
 * calling their handlers directly. A press arms a drag, and a later move starts it once enough
 * ticks and pixels separate the two; the view then calls its overridable hooks, which the test
 * views use to record state from inside the drag. Incoming drags pass through the hooks for
 * effect, scrolling and feedback. Time comes from a counter the tests advance by hand, so no drag
 * test has to wait. The menu tests use a main window whose Option menu the view looks up.
 */
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/views/core_scroll_view.h"
#include "host/frame/views/core_view.h"
#include "host/frame/views/drop_effects.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using namespace qel::host;
using qel::host::test::ensureQApplication;

// A view that arms a drag on every press and records what its hooks hear.
class HookedView : public CCoreView {
public:
    using CCoreView::CCoreView;

    std::uint32_t effect = kDropEffectCopy;
    int autoScroll = 0;
    int feedbackDrawn = 0;
    int dragsStarted = 0;
    QPoint dragPress;
    // A default QRect contains no point, so the menu is allowed everywhere until a test sets an
    // area.
    QRect menuArea;  // no menu inside
    // Runs inside StartDragDrop(), the one place where a test can see the state the view holds
    // only while a drag is running.
    std::function<void()> duringDrag;

    // 1 lets the menu appear and 0 keeps it away.
    int IsDispContextMenu(QPoint p) override { return menuArea.contains(p) ? 0 : 1; }
    void StartDragDrop(QPoint press) override {
        ++dragsStarted;
        dragPress = press;
        if (duringDrag) duringDrag();
    }
    // Accepts a drop only if an address range can be read from the data; the values themselves are
    // not kept. Data holding plain text alone therefore gives 0.
    int DropTarget(const QMimeData* data, std::uint32_t, QPoint) override {
        std::uint32_t kind, first, last;
        return Get_GlobalData_Addr(data, &kind, &first, &last);
    }
    std::uint32_t GetDropEffect(const QMimeData*, std::uint32_t, QPoint) override { return effect; }
    int AutoScrollDrop(const QMimeData*, std::uint32_t, QPoint) override { return autoScroll; }
    // The rectangle follows the pointer's height, so a test can tell from it which position was
    // drawn last.
    QRect DrawDropRect(const QMimeData*, std::uint32_t, QPoint p) override {
        ++feedbackDrawn;
        return QRect(0, p.y(), 50, 10);
    }

protected:
    // These three replace the base handlers and feed the view's drag calls in the order a real
    // view must: arm on press, try on each move, disarm on release. Positions are in viewport
    // coordinates.
    void mousePressEvent(QMouseEvent* e) override { Set_DragStart(e->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* e) override { Start_DragDrop(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent*) override { Reset_DragStart(); }
};

class CoreViewTest : public ::testing::Test {
protected:
    // Qt needs an application object before any widget is built, and the tests create their views
    // after this.
    void SetUp() override { ensureQApplication(); }

    // Sends a drag enter and a move to the view's viewport; whether the move
    // was accepted and its action.
    static bool dragOver(QAbstractScrollArea& view, const QMimeData& data, QPoint at) {
        // The enter goes first, as in a real Qt drag, where moves reach only a widget the drag has
        // entered. Both events only point at the data, which must outlive them.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        return move.isAccepted();
    }

    // The clock read by views given a tick source. It stands still unless a test adds to it, so
    // the time between press and move is exact.
    std::uint32_t tick_ = 10000;
};

TEST_F(CoreViewTest, DragStartsFromMouseEventsOnlyAfterDelayAndDistance) {
    HookedView view;
    view.setTickSource([this] { return tick_; });
    view.resize(200, 120);
    view.show();

    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    // 40 pixels each way, but no tick has passed since the press. The refusal must leave the drag
    // armed, since the later moves carry on from the same press.
    QTest::mouseMove(view.viewport(), QPoint(80, 70));  // far, but at once
    EXPECT_EQ(view.dragsStarted, 0);
    tick_ += 201;
    QTest::mouseMove(view.viewport(), QPoint(42, 30));  // late, but 2 pixels
    EXPECT_EQ(view.dragsStarted, 0);
    bool runningDuringDrag = false;
    view.duringDrag = [&] { runningDuringDrag = view.isDragRunning(); };
    // Distance is counted from the press at x = 40, not from the last move: 43 is 3 pixels from
    // the press and starts the drag, though it is only 1 from the previous position.
    QTest::mouseMove(view.viewport(), QPoint(43, 30));
    EXPECT_EQ(view.dragsStarted, 1);
    EXPECT_EQ(view.dragPress, QPoint(40, 30));
    EXPECT_TRUE(runningDuringDrag);
    // Once StartDragDrop() returns, the view is neither running nor armed, so further moves need a
    // new press.
    EXPECT_FALSE(view.isDragRunning());
    EXPECT_FALSE(view.isDragArmed());
    // A release disarms: later moves start nothing.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    tick_ += 500;
    // 500 ticks and 50 pixels or more would be ample for a drag, so only the release can have
    // prevented one.
    QTest::mouseMove(view.viewport(), QPoint(90, 90));
    EXPECT_EQ(view.dragsStarted, 1);
}

TEST_F(CoreViewTest, ViewWithoutHooksRefusesEveryDrop) {
    CCoreView view;
    view.resize(100, 100);
    QMimeData data;
    Cache_GlobalData_Text(&data, "0x100");
    // The data carries both text and an address, so the refusal comes from the view's default
    // hooks and not from a missing format.
    Cache_GlobalData_Addr(&data, 4, 0x100, 0x100);
    EXPECT_FALSE(dragOver(view, data, QPoint(10, 10)));
    EXPECT_EQ(view.OnDragOver(&data, kKeyLeftButton, QPoint(10, 10)), kDropEffectNone);
    EXPECT_EQ(view.OnDrop(&data, kDropEffectCopy, QPoint(10, 10)), 0);
    // Nor does it ever start a drag.
    view.setTickSource([this] { return tick_; });
    view.Set_DragStart(QPoint(5, 5));
    tick_ += 1000;
    // 1000 ticks and 55 pixels satisfy both limits seen in the test above, so it is the plain view
    // that declines.
    view.Start_DragDrop(QPoint(60, 60));
    EXPECT_FALSE(view.isDragArmed());
    EXPECT_FALSE(view.isDroppedOnItself());
}

TEST_F(CoreViewTest, AutoScrollSuppressesFeedback) {
    HookedView view;
    view.resize(100, 100);
    QMimeData data;
    Cache_GlobalData_Addr(&data, 5, 0x10, 0x20);

    view.autoScroll = 1;
    // The effect hook still answers copy here; scrolling takes precedence over it.
    EXPECT_EQ(view.OnDragOver(&data, 0, QPoint(5, 95)), kDropEffectScroll);
    // The same state through real events: a scroll result leaves the move unaccepted, and no
    // feedback is drawn on either path.
    EXPECT_FALSE(dragOver(view, data, QPoint(5, 95)));
    EXPECT_EQ(view.feedbackDrawn, 0);
    EXPECT_TRUE(view.dropFeedbackRect().isEmpty());

    view.autoScroll = 0;
    EXPECT_TRUE(dragOver(view, data, QPoint(5, 40)));
    // dragOver() sends an enter and a move at the same point, yet the hook draws once for the
    // pair.
    EXPECT_EQ(view.feedbackDrawn, 1);
    EXPECT_EQ(view.dropFeedbackRect(), QRect(0, 40, 50, 10));
    // Leaving erases it.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view.viewport(), &leave);
    EXPECT_TRUE(view.dropFeedbackRect().isEmpty());
}

TEST_F(CoreViewTest, DropOnItselfIsKnownDuringTheDragOnly) {
    HookedView view;
    view.setTickSource([this] { return tick_; });
    QMimeData data;
    Cache_GlobalData_Addr(&data, 4, 0x40, 0x40);
    bool seenOnItself = false;
    // The drop is sent from within the running drag, which is how a view comes to receive its own
    // data.
    view.duringDrag = [&] {
        // Qt delivers a drop to the widget the drag entered.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        // Copied out now, because the view has forgotten it by the time Start_DragDrop() returns.
        seenOnItself = view.isDroppedOnItself();
    };
    view.Set_DragStart(QPoint(5, 5));
    tick_ += 300;
    // 300 ticks and 15 pixels after the press, enough to start the drag; the lambda above runs
    // before this call returns.
    view.Start_DragDrop(QPoint(20, 5));
    EXPECT_TRUE(seenOnItself);
    EXPECT_FALSE(view.isDroppedOnItself());

    // A drop from elsewhere is not one on itself; a text-only drop is refused.
    EXPECT_EQ(view.OnDrop(&data, kDropEffectCopy, QPoint(1, 1)), 1);
    EXPECT_FALSE(view.isDroppedOnItself());
    QMimeData textOnly;
    textOnly.setText("main");
    // DropTarget() asks for an address range, which text alone does not supply, even though the
    // effect hook would allow a copy.
    EXPECT_EQ(view.OnDrop(&textOnly, kDropEffectCopy, QPoint(1, 1)), 0);
}

// A view painted white whose drag marks the pressed line.
class DragMarkingView : public HookedView {
public:
    QImage seenDuringDrag;
    void OnDraw(QPainter* painter) override {
        painter->fillRect(viewport()->rect(), Qt::white);
        // Must follow the fill, which would otherwise paint over the mark.
        DrawDragStartRect(painter);
    }
    // Replaces the recording version in HookedView, so dragsStarted, dragPress and duringDrag play
    // no part in this view.
    void StartDragDrop(QPoint press) override {
        // A press at (10, 40) marks x from 0 to 79 and y from 35 to 44.
        Show_DragStartRect(QRect(0, press.y() - 5, 80, 10));
        // grab() renders the viewport at once, so the mark is captured without waiting for a paint
        // event.
        seenDuringDrag = viewport()->grab().toImage();
        Hide_DragStartRect();
    }
};

TEST_F(CoreViewTest, DraggedAreaIsMarkedWhileTheDragRuns) {
    DragMarkingView view;
    view.setTickSource([this] { return tick_; });
    view.resize(200, 120);
    view.show();
    view.Set_DragStart(QPoint(10, 40));
    tick_ += 300;
    view.Start_DragDrop(QPoint(30, 40));
    ASSERT_FALSE(view.seenDuringDrag.isNull());
    EXPECT_EQ(view.seenDuringDrag.pixelColor(10, 40), QColor(Qt::black));
    // x = 100 lies to the right of the 80 pixel wide mark, which shows that only the dragged area
    // is changed.
    EXPECT_EQ(view.seenDuringDrag.pixelColor(100, 40), QColor(Qt::white));
    const QImage after = view.viewport()->grab().toImage();
    EXPECT_EQ(after.pixelColor(10, 40), QColor(Qt::white));
}

class ContextMenuTest : public CoreViewTest {
protected:
    // The base set-up comes first because the main window needs the application object. The
    // numbers stored as action data are the command ids by which GetOptionMenuString() finds a
    // text.
    void SetUp() override {
        CoreViewTest::SetUp();
        main_ = std::make_unique<QMainWindow>();
        main_->menuBar()->addMenu("&File");
        option_ = main_->menuBar()->addMenu("&Option");
        QMenu* nested = option_->addMenu("&Display");
        QAction* font = nested->addAction("&Font...");
        font->setData(42000u);
        nested->addAction("")->setData(42001u);
        option_->addAction("&Refresh")->setData(42002u);
        // Both menus feed one counter, so a test sees how many announcements were made, not which
        // menu made them.
        QObject::connect(option_, &QMenu::aboutToShow, [this] { ++announced_; });
        QObject::connect(nested, &QMenu::aboutToShow, [this] { ++announced_; });
    }
    // Runs even when a test stops early, and before main_ is destroyed, so an open popup does not
    // hold the input of the next test.
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    std::unique_ptr<QMainWindow> main_;
    // Owned by the menu bar of main_; it must not be deleted here or used once main_ is gone.
    QMenu* option_ = nullptr;
    int announced_ = 0;
};

TEST_F(ContextMenuTest, OptionMenuTextsAreFoundInNestedPopups) {
    HookedView* view = new HookedView;
    // The window takes ownership of the view, which is why the tests create it with new and never
    // delete it. The view also needs the window to reach the menu bar.
    main_->setCentralWidget(view);
    EXPECT_EQ(view->GetOptionMenuString(42000), "&Font...");
    EXPECT_EQ(view->GetOptionMenuString(42002), "&Refresh");
    EXPECT_EQ(view->GetOptionMenuString(42001), "");  // empty text does not count
    EXPECT_EQ(view->GetOptionMenuString(1), "");
}

TEST_F(ContextMenuTest, RightClickShowsOptionPopupWhereTheViewAllows) {
    HookedView* view = new HookedView;
    // Covers 0 to 19 both ways, so the click at (5, 5) is refused and the one at (50, 50) gets the
    // menu.
    view->menuArea = QRect(0, 0, 20, 20);
    main_->setCentralWidget(view);
    main_->resize(300, 200);
    main_->show();

    QContextMenuEvent refused(QContextMenuEvent::Mouse, QPoint(5, 5),
                              view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &refused);
    EXPECT_FALSE(option_->isVisible());
    EXPECT_EQ(announced_, 0);

    QContextMenuEvent shown(QContextMenuEvent::Mouse, QPoint(50, 50),
                            view->viewport()->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(view->viewport(), &shown);
    // The event has returned while the menu is still open, so showing it must not block until a
    // choice is made.
    EXPECT_TRUE(option_->isVisible());
    // A lower bound, since a menu may signal more than once while it is being opened.
    EXPECT_GE(announced_, 2);  // the popup and the one under it
    option_->close();
}

// The menu bar holds only a File menu, so both the right click and the text lookup must cope with
// finding no Option menu.
TEST_F(ContextMenuTest, WithoutOptionPopupNothingIsShown) {
    QMainWindow bare;
    bare.menuBar()->addMenu("&File");
    CCoreView* view = new CCoreView;
    bare.setCentralWidget(view);
    bare.show();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(view->viewport(), &click);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(view->GetOptionMenuString(42000), "");
}

TEST_F(ContextMenuTest, ScrollViewAnnouncesItsPopupOnceTheLoopRuns) {
    CCoreScrollView* view = new CCoreScrollView;
    main_->setCentralWidget(view);
    main_->resize(300, 200);
    main_->show();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &click);
    EXPECT_TRUE(option_->isVisible());
    // Taken with the popup already visible, so signals sent while opening it are counted in. Any
    // rise after this must come from work left to the event loop.
    const int before = announced_;
    QCoreApplication::processEvents();
    EXPECT_GT(announced_, before);
    option_->close();
}

TEST_F(CoreViewTest, ScrollViewStartsWithAHundredPixelExtent) {
    CCoreScrollView view;
    view.resize(60, 60);
    view.show();
    view.OnInitialUpdate();
    EXPECT_EQ(view.totalSize(), QSize(100, 100));
    // Computed from the actual viewport, because frame and scroll bars take a share of the 60
    // pixels that depends on the style.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 100 - view.viewport()->height());
    EXPECT_EQ(view.verticalScrollBar()->pageStep(), 10);
    EXPECT_EQ(view.verticalScrollBar()->singleStep(), 1);
}

}  // namespace
