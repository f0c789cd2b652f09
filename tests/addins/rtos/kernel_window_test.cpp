// The kernel-state window opened through the library's exports in a window
// area offscreen, on a kernel image loaded into qelvarsim: every mode's
// rows and status bar, the tip over a queue entry, the "Context" dialog of
// a double-clicked task writing a saved register, a new snapshot after the
// next stop, and the screenshots of all of them.
#include "addins/rtos/api/rtoswin.h"
#include "addins/rtos/kernel/ckn_view.h"
#include "addins/rtos/kernel/ckn_wnd.h"
#include "addins/rtos/kernel/task_context_dlg.h"
#include "core/api/asm.h"
#include "core/api/in1.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "window_area_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

// Opens real windows through the exported calls and reads them back as a user would see them.
// Tests load the kernel image before calling openWindow, so that the new view has a kernel to
// show.
class KernelWindowTest : public RtosWindowTest {
protected:
    void SetUp() override {
        RtosWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, so it has to be
        // checked here before the area is used.
        if (IsSkipped() || HasFatalFailure()) return;
        showArea(1100, 520);
    }
    // Opens a window through the exports and gives it the area's size.
    CKnView* openWindow() {
        if (InitializeMDIChildFrame() != 1 || CreateMDIChildFrame(41000) != 1) return nullptr;
        auto* frame = qobject_cast<CKnWnd*>(area_->activeSubWindow());
        if (!frame) return nullptr;
        frame->showMaximized();
        // Handles the pending show and resize events, so the view has its final size before a test
        // looks at it.
        QApplication::processEvents();
        return qobject_cast<CKnView*>(frame->View());
    }
    // A missing field gives its own text, because an empty string is a valid reading: the fields
    // are empty while the target runs.
    std::string field(CKnWnd* frame, const char* name) {
        auto* edit = frame->findChild<QLineEdit*>(QString::fromLatin1(name));
        return edit ? edit->text().toStdString() : "(missing)";
    }
};

TEST_P(KernelWindowTest, ShowsEveryModeWithItsBarAndFollowsTheStops) {
    KernelImage image = qel::test::sampleKernel();
    image.tables["__D_TCB_CTX"] = {2, {0, 0x0A11, 0, 0, 0}};
    ASSERT_TRUE(loadKernel(image));
    ASSERT_EQ(IN1_Put_PC(qel::test::kCodeBase), 1);
    // Task 2's saved registers: 45 23 01 is the program counter 012345, low byte first, and 24 50
    // at 0x518E is the flag word 5024.
    poke(0x518A, {0x45, 0x23, 0x01, 0x00, 0x24, 0x50});
    CKnView* view = openWindow();
    ASSERT_NE(view, nullptr);
    auto* frame = qobject_cast<CKnWnd*>(area_->activeSubWindow());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KN Window"));
    EXPECT_EQ(field(frame, "4163"), "[1] (_start)");
    EXPECT_EQ(field(frame, "4164"), "[1] (_start)");
    EXPECT_EQ(field(frame, "4166"), "3");
    EXPECT_EQ(field(frame, "4167"), "1 ( Now System Clock Count = 0001H:0002H:0003H )");

    // The row count of a mode and which bar it shows. The bars are listed as run, priority, alarm,
    // which is not the order BarChoice uses.
    struct Mode {
        int rows;
        bool run, priority, alarm;
    };
    const Mode modes[kViewModes] = {{5, true, false, false},  {2, false, true, false}, {2, false, false, false},
                                    {2, false, false, false}, {1, false, false, false}, {2, false, false, false},
                                    {2, false, false, false}, {1, false, false, true},  {1, false, false, false}};
    // Counting down makes Task the last mode entered, so its bar has to come back after the other
    // modes replaced it.
    for (int m = kViewModes - 1; m >= 0; --m) {
        SCOPED_TRACE(m);
        view->OnCommand(kn_command::kModeFirst + static_cast<std::uint32_t>(m));
        QApplication::processEvents();
        EXPECT_EQ(view->Model().RowCount(), modes[m].rows);
        EXPECT_EQ(frame->RunBar()->isVisible(), modes[m].run);
        EXPECT_EQ(frame->PriBar()->isVisible(), modes[m].priority);
        EXPECT_EQ(frame->AlhBar()->isVisible(), modes[m].alarm);
        EXPECT_TRUE(view->State(kn_command::kModeFirst + static_cast<std::uint32_t>(m)).checked);
        grab(frame, "kn-window-" + std::to_string(m) + ".png");
    }

    // The tip over task 5 in the first flag's queue.
    view->OnCommand(kn_command::kModeFirst + kModeEventFlag);
    // repaint() draws at once, where update() would only queue the drawing, so the event flag rows
    // are painted before the hot spots are read.
    view->viewport()->repaint();
    const auto spots = view->Model().Tip().HotSpots();
    // Must stop the test on failure, as the second spot is indexed next.
    ASSERT_EQ(spots.size(), 2u);
    const QPoint over((spots[1].left + spots[1].right) / 2, (spots[1].top + spots[1].bottom) / 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(over), view->viewport()->mapToGlobal(QPointF(over)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The event goes straight to the viewport, so the test does not depend on the real pointer.
    // sendEvent does not take ownership, which is why the event can live on the stack.
    QApplication::sendEvent(view->viewport(), &move);
    ASSERT_NE(view->TipWidget(), nullptr);
    EXPECT_TRUE(view->TipWidget()->isVisible());
    grab(view->TipWidget(), "kn-window-tip.png");
    const QPoint away(2, 2);
    QMouseEvent leave(QEvent::MouseMove, QPointF(away), view->viewport()->mapToGlobal(QPointF(away)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &leave);
    // The tip has to be gone, not merely hidden.
    EXPECT_EQ(view->TipWidget(), nullptr);
    // Leaving the view takes the tip with it, with no move over the view.
    QMouseEvent again(QEvent::MouseMove, QPointF(over), view->viewport()->mapToGlobal(QPointF(over)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &again);
    ASSERT_NE(view->TipWidget(), nullptr);
    QEvent left(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &left);
    EXPECT_EQ(view->TipWidget(), nullptr);

    // A double click on task 2 opens its context; Set.. writes FLG.
    view->OnCommand(kn_command::kModeFirst + kModeTask);
    const int line = view->Model().LineHeight();
    std::vector<std::string> listed;
    // The dialog is modal and blocks the double click sent below until it closes. The timer is
    // therefore set beforehand and fires inside the dialog's own event loop. Capturing by
    // reference works because the dialog closes before this scope ends.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CTaskContextDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->TaskField()->text(), QStringLiteral("2"));
        // The same arrangement one level deeper: OnSet blocks on the second dialog, so its answers
        // must be queued before the call.
        QTimer::singleShot(0, [] {
            auto* set = qobject_cast<CSetContextDataDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(set, nullptr);
            set->Registers()->setCurrentIndex(set->Registers()->findText(QStringLiteral("FLG")));
            set->ValueField()->setText(QStringLiteral("FFFF"));
            set->accept();
        });
        dialog->OnSet();
        // Read after OnSet has returned, so the lines show the register as it was written.
        for (int i = 0; i < dialog->List()->count(); ++i) listed.push_back(dialog->List()->item(i)->text().toStdString());
        grab(dialog, "kn-window-context.png");
        dialog->accept();
    });
    const QPoint row2(30, line * 2 + line / 2);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(row2), view->viewport()->mapToGlobal(QPointF(row2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &twice);
    // An assertion that fails inside the timer callback leaves only the callback. The list then
    // stays empty and the test stops here, before indexing up to 13.
    ASSERT_GE(listed.size(), 14u);
    EXPECT_EQ(listed[0], "Task ID  = 2 (worker)");
    EXPECT_EQ(listed[5], "PC: 012345");
    EXPECT_EQ(listed[13], "7     1 1 1 1 1 1 1 1");
    // FFFF was entered, but the stored word is 70FF: the low byte takes all eight bits, while bits
    // 8 to 11 and bit 15 stay clear. The list line above shows the same 7 and eight ones.
    EXPECT_EQ(peek(0x518E, 2), (std::vector<std::uint8_t>{0xFF, 0x70}));

    // The target runs and stops with task 2 running.
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1001);
    EXPECT_EQ(field(frame, "4163"), "");
    EXPECT_EQ(view->Model().RowCount(), 0);
    // Changed between the two notices, so the new running task can only come from a fresh reading.
    poke(view->Model().Info().tableAddress(KnTable::RUNtsk), {2});
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002);
    EXPECT_EQ(field(frame, "4163"), "[2] (worker)");
    EXPECT_EQ(*view->Model().RowTexts(1), (std::vector<std::string>{"  2", "010001H", "(worker)", "  2", "RUN",
                                                                   "0001H", "-----", "-----", "-------"}));
}

TEST_P(KernelWindowTest, NineWindowsAtMostAndSettingsKeptAcrossWindows) {
    ASSERT_TRUE(loadKernel(qel::test::sampleKernel()));
    ASSERT_EQ(IN1_Put_PC(qel::test::kCodeBase), 1);
    ASSERT_EQ(InitializeMDIChildFrame(), 1);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(CreateMDIChildFrame(41000), 1) << i;
    // Nine windows are open, so the tenth request is refused with 0.
    EXPECT_EQ(CreateMDIChildFrame(41000), 0);
    auto* last = qobject_cast<CKnWnd*>(area_->activeSubWindow());
    ASSERT_NE(last, nullptr);
    auto* view = qobject_cast<CKnView*>(last->View());
    view->OnCommand(kn_command::kModeFirst + kModeMailbox);
    // The guarded pointer turns null once the window is destroyed. If the deferred deletion below
    // has already done that, the delete does nothing; otherwise it destroys the window now. Either
    // way the window is gone before its settings are read.
    QPointer<CKnWnd> closing(last);
    last->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete closing.data();
    EXPECT_EQ(AfxGetProfileString("KnWindow", "KnWindowViewMode", ""), "5");
    // The next window opens in the mode the last closed one had.
    ASSERT_EQ(CreateMDIChildFrame(41000), 1);
    auto* again = qobject_cast<CKnWnd*>(area_->activeSubWindow());
    EXPECT_EQ(qobject_cast<CKnView*>(again->View())->Model().Mode(), kModeMailbox);
    EXPECT_FALSE(again->RunBar()->isVisible());
}

TEST_P(KernelWindowTest, RunsToABreakAndShowsTheKernelAsTheCodeLeftIt) {
    ASSERT_TRUE(loadKernel(qel::test::sampleKernel()));
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    CKnView* view = openWindow();
    ASSERT_NE(view, nullptr);
    auto* frame = qobject_cast<CKnWnd*>(area_->activeSubWindow());
    EXPECT_EQ(field(frame, "4163"), "[1] (_start)");
    const KernelInfo& info = view->Model().Info();
    // Dulo code that makes task 2 run, puts task 1 to sleep and takes it out
    // of the first ready queue, then loops at a break.
    std::uint32_t at = 0x1000;
    char line[64];
    // Assembles one instruction at the current address, which the call then moves past it. A
    // failed assertion here leaves only the lambda, not the test.
    const auto make = [&](const char* text) { ASSERT_EQ(ASM_MakeAsm(&at, text), 1) << text; };
    std::snprintf(line, sizeof line, "MOV.B #2,%06XH", info.tableAddress(KnTable::RUNtsk));
    make(line);
    // This is the first entry of the table, which belongs to task 1; the value 2 later shows as
    // WAI(SLP) in its row.
    std::snprintf(line, sizeof line, "MOV.B #2,%06XH", info.tableAddress(KnTable::TCB_stat));
    make(line);
    std::snprintf(line, sizeof line, "MOV.B #0,%06XH", info.tableAddress(KnTable::RdyQ));
    make(line);
    // Saved before the jump is assembled, since that moves the address on. The jump targets
    // itself, so the program cannot run past the break.
    const std::uint32_t loop = at;
    std::snprintf(line, sizeof line, "JMP.B %06XH", loop);
    make(line);
    ASSERT_EQ(IN1_Put_reg(17, 0x8000), 1);
    // The break is set before the start, because the few instructions would otherwise reach the
    // loop with nothing to stop them.
    ASSERT_EQ(IN1_Set_BP(loop), 1);
    ASSERT_EQ(IN1_Gb_exe(0x1000), 1);
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1001);
    EXPECT_EQ(view->Model().RowCount(), 0);
    // The stop notice may be sent only after this: until the target has halted, the view could
    // read tables the code has not written yet.
    ASSERT_TRUE(waitStopped());
    std::uint32_t pc = 0;
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, loop);
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002);
    EXPECT_EQ(field(frame, "4163"), "[2] (worker)");
    view->OnCommand(kn_command::kModeFirst + kModeTask);
    // Text 4 of a task row is its state. Task 1 shows the value written to its entry, and task 2
    // is the one named as running.
    EXPECT_EQ((*view->Model().RowTexts(0))[4], "WAI(SLP)");
    EXPECT_EQ((*view->Model().RowTexts(1))[4], "RUN");
    view->OnCommand(kn_command::kModeFirst + kModeReadyQueue);
    // The sample had two ready queues; with the first one's head cleared, only priority 2 with
    // task 2 is left.
    ASSERT_EQ(view->Model().RowCount(), 1);
    EXPECT_EQ(*view->Model().RowTexts(0), (std::vector<std::string>{"  2", "2(worker)"}));
    grab(frame, "kn-window-after-break.png");
}

// Runs the window tests over the TCP link only.
INSTANTIATE_TEST_SUITE_P(Links, KernelWindowTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
