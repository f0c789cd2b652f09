// The task-pause window opened through the library's exports in a window
// area offscreen, on a stopped kernel image in qelvarsim: the list's
// selection and its bar, the commands' states, the saved column widths,
// the source pane following the selection, the come address chosen by a
// click in each display mode, the colour dialog and the hints the panes
// send each other through the document.
#include "addins/rtos/api/rtoswin.h"
#include "addins/rtos/taskpause/kn_tsk_color_dlg.h"
#include "addins/rtos/taskpause/kn_tsk_pause_view.h"
#include "addins/rtos/taskpause/kn_tsk_pause_wnd.h"
#include "addins/rtos/taskpause/kn_tsk_src_view.h"
#include "addins/rtos/taskpause/task_pause_commands.h"
#include "core/api/asm.h"
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "host/datawin/dialogs/disp_area_dlg.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/sizer_bar.h"
#include "host/srcwin/source_view_commands.h"
#include "window_area_fixture.h"
#include "tests/support/kernel_image/kernel_responder.h"
#include "tests/support/kernel_image/task_pause_image.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

using qel::test::kPauseStackTop;
using qel::test::kTask2SavedPc;
using qel::test::pauseKernel;

namespace cmd = qel::srcwin::cmd;
using qel::test::kCodeBase;

// Records the hints that reach a view made after the window's panes.
class HintProbe final : public CVqbDocView {
public:
    // The probe joins the end of the document's view list and must leave it again before it is
    // destroyed, since the document keeps the pointer. Create it after the window, or the order of
    // the recorded hints changes.
    HintProbe() { vqbApp().GetDocument()->AddView(this); }
    ~HintProbe() override { vqbApp().GetDocument()->RemoveView(this); }
    void OnUpdate(CVqbDocView*, long hint, void*) override {
        // Just the hints the window's panes exchange are recorded, so that the tests can compare
        // whole lists; 1206 and the general ones such as 1001 and 1002 are left out.
        if (hint >= 1205 && hint <= 1308 && hint != 1206) hints.push_back(hint);
    }
    std::vector<long> hints;
};

class TaskPauseWindowTest : public RtosWindowTest {
protected:
    void SetUp() override {
        RtosWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here before the application is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The program holds the message table too.
        vqbApp().SetModules(self_, self_, nullptr, nullptr);
        showArea(1000, 420);
        // The colours are shared by the whole process, and a test that changed them would
        // otherwise affect the next.
        TaskPauseColors::shared().Reset();
    }

    CKnTskPauseWnd* openWindow() {
        // Initialisation comes before creation, and a failure of either gives a null pointer,
        // which the tests check at once.
        if (InitializeKNTskPauseWindow() != 1 || CreateKNTskPauseWindow(41030) != 1) return nullptr;
        auto* frame = qobject_cast<CKnTskPauseWnd*>(area_->activeSubWindow());
        if (!frame) return nullptr;
        // The window is maximised and its events are processed before it is returned, so that
        // columns and rows have their final geometry when the first click is worked out from them.
        frame->showMaximized();
        QApplication::processEvents();
        return frame;
    }
    CKnTskPauseView* list(CKnTskPauseWnd* frame) { return frame->ListPane(); }
    CKnTskSrcView* pane(CKnTskPauseWnd* frame) { return frame->SourcePane(); }

    // Both events are sent and not posted, so everything the click causes has happened when this
    // returns. The release names its button but reports none as still held, as Qt does for a real
    // one.
    void click(QWidget* viewport, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), viewport->mapToGlobal(QPointF(at)), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }
    // A click in the list's name column on a screen row (1 = first task).
    void clickRow(CKnTskPauseView* view, int screenRow) {
        // Screen row 0 is the header, so row 1 is the first task when the list is not scrolled.
        // The click lands 4 pixels into the name column, at half the row's height.
        const auto& layout = view->Layout();
        click(view->viewport(), QPoint(layout.Column(kPauseColumnName).left + 4,
                                       screenRow * layout.rowHeight() + layout.rowHeight() / 2));
    }
    // A click in a pane column on a text row (1 = first).
    void clickPane(CKnTskSrcView* view, int column, int row) {
        QRect cell;
        // If the cell is not on screen the failure is recorded and no click is sent, so what the
        // caller checks next shows the old state.
        ASSERT_TRUE(view->GetRectColumn(column, row, cell)) << column;
        click(view->viewport(), cell.center());
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
        return texts;
    }
};

TEST_P(TaskPauseWindowTest, TheListSelectsTasksAndThePaneFollows) {
    ASSERT_TRUE(loadKernel(pauseKernel()));
    // The saved program counter has to be in memory before the window opens, because the pauses
    // are read back while it is being created.
    poke(kPauseStackTop + 4, {0x56, 0x34, 0x12, 0xEE});
    CKnTskPauseWnd* frame = openWindow();
    ASSERT_NE(frame, nullptr);
    CKnTskPauseView* view = list(frame);
    CKnTskSrcView* source = pane(frame);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("KN Task Pause Window")));
    // The list pane joined the document before the source pane, so hints
    // reach it first.
    const auto& views = vqbApp().GetDocument()->Views();
    // Gives a view's place in the document's list, which is the order in which hints are
    // delivered.
    const auto at = [&views](CVqbDocView* v) { return std::find(views.begin(), views.end(), v) - views.begin(); };
    EXPECT_LT(at(view), at(source));
    EXPECT_EQ(frame->Splitter()->widget(0), view);
    EXPECT_EQ(frame->Splitter()->widget(1), source);
    // The list takes 40 % of the width, the pane 60 %.
    const QList<int> widths = frame->Splitter()->sizes();
    ASSERT_EQ(widths.size(), 2);
    // Pixel widths are whole numbers, so the share is allowed to be off by one percent.
    EXPECT_NEAR(widths[0] * 100.0 / (widths[0] + widths[1]), 40.0, 1.0);

    // The window opened on a stopped target: task 2's pause read back.
    EXPECT_EQ(view->List().PauseText(1), "[Pause] PC=123456H");
    EXPECT_TRUE(frame->SelectedTaskBar()->isVisible());
    EXPECT_EQ(frame->SelectedTaskText(), QStringLiteral("[1] (_start)"));
    EXPECT_EQ(source->SelectedTask(), 1);

    HintProbe probe;
    // The source pane answers the list's 1306 with 1307, which reaches this
    // later view first.
    struct Step {
        const char* what;
        std::function<void()> act;
        QString bar;
        int paneTask;
        bool pcShown;
        std::vector<long> hints;
    };
    const auto& layout = view->Layout();
    // The steps build on each other: the second click on task 3 clears the selection that the
    // first one made. Steps that select nothing expect an empty hint list, because an unchanged
    // selection is not announced.
    const Step steps[] = {
        {"task 2, paused", [&] { clickRow(view, 2); }, "[2] (worker)", 2, true, {1307, 1306}},
        {"task 3", [&] { clickRow(view, 3); }, "[3] (--------)", 3, false, {1307, 1306}},
        {"task 3 again clears", [&] { clickRow(view, 3); }, "nothing...", -1, false, {1307, 1306}},
        {"the header selects nothing", [&] { click(view->viewport(), QPoint(4, layout.rowHeight() / 2)); },
         "nothing...", -1, false, {}},
        {"the pause column neither",
         [&] { click(view->viewport(), QPoint(layout.Column(kPauseColumnPause).left + 8, layout.rowHeight() * 2 + 2)); },
         "nothing...", -1, false, {}},
        {"below the last task neither", [&] { clickRow(view, 5); }, "nothing...", -1, false, {}},
        {"task 2 again", [&] { clickRow(view, 2); }, "[2] (worker)", 2, true, {1307, 1306}},
    };
    for (const Step& s : steps) {
        probe.hints.clear();
        s.act();
        // Painting at once brings drawing code into the step instead of leaving it to a later
        // event.
        view->viewport()->repaint();
        EXPECT_EQ(frame->SelectedTaskText(), s.bar) << s.what;
        EXPECT_EQ(source->SelectedTask(), s.paneTask) << s.what;
        EXPECT_EQ(source->PausedPcShown(), s.pcShown) << s.what;
        EXPECT_EQ(probe.hints, s.hints) << s.what;
    }
    EXPECT_EQ(source->PausedPc(), kTask2SavedPc);
    grab(frame, "kn-task-pause-stopped.png");

    // Task 3 is not paused: the pane goes to its start, and only when the
    // selection changed.
    clickRow(view, 3);
    source->OnCommand(cmd::kDisasmMode);
    EXPECT_EQ(source->Model().topAddress(), 0x12345u);
    // The pane is moved away and the same selection is announced again. It must stay at kCodeBase,
    // or each repeated hint would undo the user's scrolling.
    source->ChgViewAddr(kCodeBase);
    vqbApp().GetDocument()->UpdateAllViews(view, CKnTskPauseView::kHintSelection, view);
    EXPECT_EQ(source->Model().topAddress(), kCodeBase);

    // Stopped: Go, Come and Pause are disabled whatever the selection; the
    // pane's commands are the host's, less what the pane keeps from it.
    for (std::uint32_t id : {tp_command::kGo, tp_command::kCome, tp_command::kPause})
        EXPECT_FALSE(frame->State(id).enabled) << id;
    for (std::uint32_t id : {cmd::kFont, cmd::kTab, cmd::kColor, cmd::kView, cmd::kViewPC, cmd::kDisasmMode})
        EXPECT_TRUE(frame->State(id).enabled) << id;
    EXPECT_TRUE(frame->State(cmd::kDisasmMode).checked);
    // These are asked of the source pane itself, which holds back commands that would change the
    // program or its breaks although the host view knows them.
    for (std::uint32_t id : {cmd::kCome, cmd::kBreak, cmd::kLineAssemble, cmd::kCoverageOnOff, cmd::kEditOn, cmd::kSaveMix})
        EXPECT_FALSE(source->PaneCommandState(id).enabled) << id;
    EXPECT_FALSE(frame->State(cmd::kLineAssemble).enabled);

    // The mode change is told to the list.
    probe.hints.clear();
    source->OnCommand(cmd::kMixMode);
    EXPECT_EQ(probe.hints, (std::vector<long>{1308}));
}

TEST_P(TaskPauseWindowTest, AClickInThePaneChoosesTheComeAddressInEveryMode) {
    ASSERT_TRUE(loadKernel(pauseKernel()));
    CKnTskPauseWnd* frame = openWindow();
    ASSERT_NE(frame, nullptr);
    CKnTskPauseView* view = list(frame);
    CKnTskSrcView* source = pane(frame);
    std::uint32_t nop = 0;
    ASSERT_EQ(LOAD_SymToVal(0, "worker", &nop), 1);
    nop += 1;  // the image's one instruction with a line, after the labels' bytes

    struct Case {
        const char* what;
        std::uint32_t mode;
        std::function<void()> act;
        bool valid;
        std::uint32_t address;
    };
    // The cases run in order on one pane. The address column case makes no choice of its own and
    // passes because the one before it is kept; the mixed source line case starts from the view
    // its predecessor left.
    const Case cases[] = {
        {"disassembly, second row", cmd::kDisasmMode,
         [&] {
             // The view starts at kCodeBase, whose first instruction takes one byte, so the second
             // row is kCodeBase + 1.
             source->ChgViewAddr(kCodeBase);
             clickPane(source, CSrcView::kColText, 2);
         },
         true, kCodeBase + 1},
        {"disassembly, the address column keeps the choice", cmd::kDisasmMode,
         [&] { clickPane(source, CSrcView::kColAddress, 1); }, true, kCodeBase + 1},
        {"mixed, an instruction row", cmd::kMixMode,
         [&] {
             source->ChgViewAddr(nop);
             std::int32_t p0 = 0;
             auto& m = source->Model();
             // The top line's place in the mixed buffer is row 1, so screen row r shows buffer
             // position p0 + r - 1.
             m.mix().LineToBuffPos(static_cast<std::uint32_t>(m.topLine()), &p0);
             for (int row = 1; row < 20; ++row) {
                 std::uint32_t line = 1;
                 std::uint32_t a = 0;
                 // Line number 0 marks an instruction row in the mixed buffer; other values belong
                 // to source rows. The address has to match too, as several instructions are on
                 // screen.
                 if (m.mix().BuffPosToLine(p0 + row - 1, &line) && line == 0 && m.mix().BuffPosToAddr(p0 + row - 1, &a) &&
                     a == nop) {
                     clickPane(source, CSrcView::kColText, row);
                     return;
                 }
             }
             // Reached when no row matched, for a match returns from the lambda after its click.
             ADD_FAILURE() << "no row of the instruction";
         },
         true, nop},
        {"mixed, its source line", cmd::kMixMode,
         [&] {
             std::int32_t p0 = 0;
             auto& m = source->Model();
             m.mix().LineToBuffPos(static_cast<std::uint32_t>(m.topLine()), &p0);
             for (int row = 1; row < 20; ++row) {
                 std::uint32_t line = 0;
                 if (m.mix().BuffPosToLine(p0 + row - 1, &line) && line != 0) {
                     std::uint32_t a = 0;
                     // A source row has no address of its own here, so its line is looked up in
                     // the loaded program and must lead to the same instruction.
                     if (LOAD_LineToAddr(m.file().GetFilename().c_str(), line, &a) == 1 && a == nop) {
                         clickPane(source, CSrcView::kColText, row);
                         return;
                     }
                 }
             }
             ADD_FAILURE() << "no row of the line";
         },
         true, nop},
        {"source, the instruction's line", cmd::kSourceMode,
         [&] {
             auto& m = source->Model();
             for (int row = 1; row < 40; ++row) {
                 std::uint32_t a = 0;
                 const std::int32_t line = m.topLine() + row - 1;
                 // The block of line addresses around the line has to be loaded before GetAddr can
                 // answer for it. The first line that has an address is the one clicked.
                 m.lineToAddr().LoadBlock(m.file().GetFilename().c_str(), line);
                 if (m.lineToAddr().GetAddr(static_cast<std::uint16_t>(line), &a) == 1) {
                     clickPane(source, CSrcView::kColText, row);
                     return;
                 }
             }
             ADD_FAILURE() << "no line with an address";
         },
         true, nop},
        {"source, the first line has no address", cmd::kSourceMode,
         [&] {
             // A source line without code takes the earlier choice away, unlike the address
             // column, which leaves it alone.
             source->Model().setTopLine(1);
             clickPane(source, CSrcView::kColText, 1);
         },
         false, 0},
    };
    for (const Case& c : cases) {
        // The mode is set before the action, since the action searches the buffer of the mode that
        // is shown.
        source->OnCommand(c.mode);
        c.act();
        std::uint32_t address = 0;
        EXPECT_EQ(source->ComeAddress(address), c.valid) << c.what;
        // The pane and the list each keep the come address; the list is told by a hint, and Come
        // takes it from there, so both have to agree.
        EXPECT_EQ(view->ComeValid(), c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(address, c.address) << c.what;
            EXPECT_EQ(view->ComeAddress(), c.address) << c.what;
        }
    }
    // The come row is drawn with the text colours swapped.
    source->OnCommand(cmd::kDisasmMode);
    source->ChgViewAddr(kCodeBase);
    // Row 1 is kCodeBase, which becomes the come row. The next address keeps the plain text
    // colours, so the swap covers that row alone.
    clickPane(source, CSrcView::kColText, 1);
    const auto& text = source->Model().colors();
    qel::srcwin::ColorPair pair;
    source->SetDisAsmColor(pair, kCodeBase);
    EXPECT_EQ(pair, (qel::srcwin::ColorPair{text.m_BkColorText, text.m_ColorText}));
    source->SetDisAsmColor(pair, kCodeBase + 1);
    EXPECT_EQ(pair, (qel::srcwin::ColorPair{text.m_ColorText, text.m_BkColorText}));
    // A stop takes the come address away.
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002);
    std::uint32_t address = 0;
    EXPECT_FALSE(source->ComeAddress(address));
    EXPECT_FALSE(view->ComeValid());
    // Breaks are not set from here.
    QRect cell;
    ASSERT_TRUE(source->GetRectColumn(CSrcView::kColBreak, 1, cell));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(cell.center()),
                      source->viewport()->mapToGlobal(QPointF(cell.center())), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(source->viewport(), &twice);
    std::int32_t kind = 0;
    // Row 1 still shows kCodeBase, so that is where a break from the double click would be.
    IN1_Search_BP(kCodeBase, &kind);
    EXPECT_NE(kind, 256);
}

TEST_P(TaskPauseWindowTest, ColumnWidthsAreKeptAndColoursReset) {
    ASSERT_TRUE(loadKernel(pauseKernel()));
    struct Case {
        const char* stored;
        int id, name;
    };
    for (const Case& c : {Case{"8,20,0", 8, 20}, Case{"", 5, 12}, Case{"8,x,0", 5, 12}, Case{"-3,20,0", 5, 12}}) {
        // The text is stored before the window opens, because the widths are read on opening.
        AfxWriteProfileString("KnTskPauseWindow", "KnTskPauseWindowViewAreaSize", c.stored, nullptr);
        CKnTskPauseWnd* frame = openWindow();
        ASSERT_NE(frame, nullptr) << c.stored;
        const auto& layout = list(frame)->Layout();
        EXPECT_EQ(layout.Column(kPauseColumnId).chars, c.id) << c.stored;
        EXPECT_EQ(layout.Column(kPauseColumnName).chars, c.name) << c.stored;
        // The stored third width does not matter: a saved 0 still gives a column that fills the
        // list up to its right edge.
        EXPECT_EQ(layout.Column(kPauseColumnPause).right, list(frame)->viewport()->width()) << c.stored;
        EXPECT_GT(layout.Column(kPauseColumnPause).chars, 0) << c.stored;
        // Closing may already delete the window through the deferred delete. The QPointer is null
        // by then and deleting it does nothing; otherwise the window is deleted here. The widths
        // must have been saved before they are read back.
        QPointer<CKnTskPauseWnd> closing(frame);
        frame->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete closing.data();
        const std::string saved = AfxGetProfileString("KnTskPauseWindow", "KnTskPauseWindowViewAreaSize", "");
        // The third number depends on the width in pixels, so just the first two are compared.
        // Rejected texts are replaced by the defaults: \"8,x,0\" is saved as 5,12 and the rest.
        EXPECT_TRUE(saved.starts_with(std::to_string(c.id) + "," + std::to_string(c.name) + ",")) << c.stored << ": " << saved;
    }

    CKnTskPauseWnd* frame = openWindow();
    ASSERT_NE(frame, nullptr);
    HintProbe probe;
    // Both values differ from the defaults, so the reset further down can be told from no change.
    TaskPauseColors::shared().text = 0x112233;
    TaskPauseColors::shared().background = 0x445566;
    QString caption;
    // The colour command blocks in the dialog's own event loop. The timer has to be queued before
    // it and fires inside that loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CKnTskColorDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        EXPECT_EQ(dialog->m_ColorTP, 0x112233u);
        EXPECT_TRUE(dialog->PauseButton(CKnTskColorDlg::kTextButton)->isVisible());
        EXPECT_TRUE(dialog->Button(1159)->isVisible());   // mixed-mode text
        EXPECT_FALSE(dialog->Button(1160)->isVisible());  // the host's PC line is not offered
        // Reset changes the dialog's samples first; accepting the dialog is what the shared
        // colours are checked after.
        dialog->findChild<QPushButton*>(QString::number(CSrcColorDlg::kResetId))->click();
        EXPECT_EQ(dialog->PauseSample(CKnTskColorDlg::kBackgroundSample)->palette().color(QPalette::Window),
                  QColor(0xFF, 0x00, 0xFF));
        grab(dialog, "kn-task-pause-color.png");
        dialog->accept();
    });
    frame->OnCommand(cmd::kColor);
    EXPECT_EQ(caption, QStringLiteral("KN TaskPause Color"));
    EXPECT_EQ(TaskPauseColors::shared().text, 0x000004u);
    EXPECT_EQ(TaskPauseColors::shared().background, 0xFF00FFu);
    // One accepted dialog sends one 1205, which tells the panes to take the new colours.
    EXPECT_EQ(probe.hints, (std::vector<long>{1205}));
}

TEST_P(TaskPauseWindowTest, AProgramWithoutTaskPauseLeavesTheWindowInactive) {
    qel::test::KernelImage image = pauseKernel();
    // The value 2 makes the support check fail while all symbols are still there, so the window
    // opens but has no kernel to work with.
    image.values["__KN_TASK_PAUSE"] = 2;
    ASSERT_TRUE(loadKernel(image));
    CKnTskPauseWnd* frame = openWindow();
    ASSERT_NE(frame, nullptr);
    const auto shown = messages();
    // The user is told once, although both panes depend on the same check.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Can't use Task Pause function."), std::string::npos) << shown[0];
    EXPECT_FALSE(frame->SelectedTaskBar()->isVisible());
    for (std::uint32_t id : {tp_command::kGo, tp_command::kPause, cmd::kFont, cmd::kColor, cmd::kView, cmd::kSourceMode}) {
        EXPECT_FALSE(frame->State(id).enabled) << id;
        EXPECT_FALSE(frame->State(id).checked) << id;
    }
    CKnTskSrcView* source = pane(frame);
    // A range from 1 to 1 leaves nothing to scroll.
    EXPECT_EQ(source->verticalScrollBar()->minimum(), 1);
    EXPECT_EQ(source->verticalScrollBar()->maximum(), 1);
    // Clicks choose nothing and select nothing.
    clickPane(source, CSrcView::kColText, 1);
    std::uint32_t address = 0;
    EXPECT_FALSE(source->ComeAddress(address));
    // The point lies below the header, where a working list would select a task.
    click(list(frame)->viewport(), QPoint(30, 40));
    int selected = 0;
    EXPECT_EQ(list(frame)->GetSelectedTask(selected), 1);  // the load's task 1, unchanged
    grab(frame, "kn-task-pause-unusable.png");
}

std::uint32_t symbol(const char* name) {
    std::uint32_t value = 0;
    EXPECT_EQ(LOAD_SymToVal(0, name, &value), 1) << name;
    return value;
}

// The pane's text row showing an instruction address in disassembly mode.
int disasmRow(CKnTskSrcView* source, std::uint32_t address) {
    // The top address is turned into a place in the disassembly buffer, and the rows from there
    // are searched. The result is the 1-based screen row, or -1 if the address is not on screen,
    // which the tests also use to show that the pane has scrolled away.
    auto& m = source->Model();
    std::int32_t p0 = 0;
    if (!m.disasm().AddrToBuffPos(m.topAddress(), &p0)) p0 = 0;
    for (int row = 1; row < source->GetLineMax(); ++row) {
        std::uint32_t a = 0;
        if (m.disasm().BuffPosToAddr(p0 + row - 1, &a) && a == address) return row;
    }
    return -1;
}

TEST_P(TaskPauseWindowTest, PausesRunsToAnAddressAndLetsGoWhileTheKernelRuns) {
    // A time unit that leaves the responder time to answer on a busy machine.
    qel::test::KernelImage image = pauseKernel();
    image.values["__UNIT_TIME"] = 50;
    ASSERT_TRUE(loadKernel(image));
    const std::uint32_t status = symbol("__TCB_stat");
    // Task 2 starts ready and not paused, because Pause is enabled just for such a task.
    poke(status + 1, {0x02});
    // The kernel responder runs in the target; task 2's saved context
    // points into its loop.
    const qel::test::ResponderAddresses kernel{symbol("__DBG_MODE"), symbol("__SYS_ISS"), status, symbol("__BRKtsk"),
                                               symbol("__susPC")};
    std::string failed;
    const auto responder = qel::test::assembleResponder(
        0x1000, kernel, {},
        [](std::uint32_t& at, const std::string& line) { return ASM_MakeAsm(&at, line.c_str()) == 1; }, failed);
    ASSERT_TRUE(responder) << failed << ": " << ERR_GetErrID();
    const std::uint32_t come1 = responder->labels.at("come1");
    const std::uint32_t come2 = responder->labels.at("come2");
    const std::uint32_t h = responder->handler;
    // The vector and the saved context are written while the target is still stopped. Both take a
    // 24-bit address low byte first; with come1 in the context, a paused task 2 shows a line of
    // the responder's own loop.
    poke(0xFFFFDC, {std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(h >> 16), 0});
    poke(kPauseStackTop + 4, {std::uint8_t(come1), std::uint8_t(come1 >> 8), std::uint8_t(come1 >> 16), 0});
    ASSERT_EQ(IN1_Put_reg(17, 0x8000), 1);
    ASSERT_EQ(IN1_Put_reg(18, 0), 1);

    CKnTskPauseWnd* frame = openWindow();
    ASSERT_NE(frame, nullptr);
    CKnTskPauseView* view = list(frame);
    CKnTskSrcView* source = pane(frame);
    source->OnCommand(cmd::kDisasmMode);
    ASSERT_EQ(IN1_Go_exe(responder->loop), 1);
    // The test starts the target through the core and not through the frame, so the views have to
    // be told by hand: 1001 announces the run, as 1002 and 1003 announce a stop and a reset.
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1001);

    // Run, select task 2, Pause.
    clickRow(view, 2);
    // A disabled command would make all that follows meaningless, so this check ends the test.
    ASSERT_TRUE(frame->State(tp_command::kPause).enabled);
    EXPECT_FALSE(frame->State(tp_command::kGo).enabled);
    frame->OnCommand(tp_command::kPause);
    char text[32];
    std::snprintf(text, sizeof text, "[Pause] PC=%06XH", come1);
    EXPECT_EQ(view->List().PauseText(1), text);
    EXPECT_TRUE(source->PausedPcShown());
    EXPECT_EQ(source->PausedPc(), come1);
    qel::srcwin::ColorPair pair;
    // The line of the paused program counter has the task-pause colours as long as no come address
    // lies on it.
    source->SetDisAsmColor(pair, come1);
    EXPECT_EQ(pair, TaskPauseColors::shared().pair());
    EXPECT_TRUE(frame->State(tp_command::kGo).enabled);
    EXPECT_FALSE(frame->State(tp_command::kPause).enabled);

    // A click on the line of come2 chooses it; Come runs the task there.
    EXPECT_FALSE(frame->State(tp_command::kCome).enabled);
    // This relies on the pause having moved the pane to come1, which brings come2 on screen as
    // well.
    const int row = disasmRow(source, come2);
    ASSERT_GT(row, 0);
    clickPane(source, CSrcView::kColText, row);
    EXPECT_TRUE(view->ComeValid());
    EXPECT_EQ(view->ComeAddress(), come2);
    ASSERT_TRUE(frame->State(tp_command::kCome).enabled);
    source->viewport()->repaint();
    view->viewport()->repaint();
    grab(frame, "kn-task-pause.png");
    // The task is paused at this point, so Come has to let it go first and then wait for the match
    // at come2.
    frame->OnCommand(tp_command::kCome);
    std::snprintf(text, sizeof text, "[Pause] PC=%06XH", come2);
    EXPECT_EQ(view->List().PauseText(1), text);
    EXPECT_EQ(source->PausedPc(), come2);
    // The match is switched off once the task has arrived, or it would go on catching the loop.
    EXPECT_EQ(peek(TaskPauseState::kComeEnable, 1).at(0), 0);
    EXPECT_FALSE(view->ComeValid());  // the selection's update took it away
    grab(frame, "kn-task-pause-come.png");

    // Go: the kernel lets the task run.
    frame->OnCommand(tp_command::kGo);
    // After a go the list text is empty and the pane no longer marks a line, in step with the
    // pause bit cleared in the target.
    EXPECT_EQ(view->List().PauseText(1), "");
    EXPECT_FALSE(source->PausedPcShown());
    EXPECT_EQ(peek(status + 1, 1).at(0), 0x02);

    // Stop: the pause bits are read back, task 3's paused meanwhile.
    ASSERT_EQ(IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
    // Task 3's status and saved context are written after the stop and before the hint, for the
    // hint makes the window read them. The four bytes give 0x00014321, shown with six digits.
    poke(status + 2, {0x42});
    poke(kPauseStackTop + 0x18, {0x21, 0x43, 0x01, 0x00});
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002);
    EXPECT_EQ(view->List().PauseText(1), "");
    EXPECT_EQ(view->List().PauseText(2), "[Pause] PC=014321H");
    for (std::uint32_t id : {tp_command::kGo, tp_command::kCome, tp_command::kPause})
        EXPECT_FALSE(frame->State(id).enabled) << id;
    // The message after the check is evaluated just when the check fails, and then the list has a
    // first entry.
    EXPECT_TRUE(messages().empty()) << messages().front();
}

// The font the test chooses in answer to the font dialog.
class FontPrompt final : public host::PromptPort {
public:
    // The current font is ignored; the choice is empty until a test sets one.
    std::optional<host::FontChoice> chooseFont(const FontDescription&) override { return choice; }
    std::optional<host::FontChoice> choice;
};

TEST_P(TaskPauseWindowTest, FontViewContextMenuAndResetServeThePanes) {
    ASSERT_TRUE(loadKernel(pauseKernel()));
    poke(kPauseStackTop + 4, {0x56, 0x34, 0x12, 0xEE});
    auto prompt = std::make_shared<FontPrompt>();
    // The application keeps the prompt, so the test takes it back at its end and later tests do
    // not meet it.
    vqbApp().SetPromptPort(prompt);
    CKnTskPauseWnd* frame = openWindow();
    ASSERT_NE(frame, nullptr);
    CKnTskPauseView* view = list(frame);
    CKnTskSrcView* source = pane(frame);
    source->OnCommand(cmd::kDisasmMode);
    // The View dialog's PC button needs a paused program counter, hence a paused task is selected
    // first.
    clickRow(view, 2);
    ASSERT_TRUE(source->PausedPcShown());

    // Font...: both panes take the chosen font.
    QFont big = QFont(frame->font());
    // Larger, and still narrow enough for the pane to show its text column.
    big.setPointSize(big.pointSize() + 4);
    prompt->choice = host::FontChoice{host::descriptionFromFont(big), 0};
    const int rowBefore = view->Layout().rowHeight();
    frame->OnCommand(cmd::kFont);
    // The list's row height follows its font, so a larger font shows in the layout.
    EXPECT_GT(view->Layout().rowHeight(), rowBefore);
    EXPECT_EQ(source->FontDescription().height, prompt->choice->font.height);
    EXPECT_EQ(frame->WindowFont().height, prompt->choice->font.height);

    // View, then "PC": back to the paused program counter.
    source->ChgViewAddr(kCodeBase);
    // The pane is scrolled until the paused address is off screen, so finding it again later
    // proves that the button moved the pane.
    ASSERT_LT(disasmRow(source, kTask2SavedPc), 0);
    // As with the colour dialog, the click is queued first, because the View command does not
    // return until its dialog is closed.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CDispAreaDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->PcButton()->click();
    });
    frame->OnCommand(cmd::kView);
    EXPECT_GT(disasmRow(source, kTask2SavedPc), 0);

    // The context menu of the text column: nothing that changes the
    // program, and no editor without one configured.
    QRect cell;
    ASSERT_TRUE(source->GetRectColumn(CSrcView::kColText, 1, cell));
    // The menu is built but not shown, and the test owns it and deletes it below.
    QMenu* menu = source->PaneContextMenu(cell.center());
    ASSERT_NE(menu, nullptr);
    // Without this flag a menu that lacks the editor entry would pass, as the check inside the
    // loop would not run.
    bool editorSeen = false;
    for (QAction* action : menu->actions()) {
        const auto id = action->data().toUInt();
        EXPECT_NE(id, cmd::kLineAssemble);
        EXPECT_NE(id, cmd::kSetPcHere);
        EXPECT_NE(id, cmd::kSaveMix);
        if (id == cmd::kOpenEditor) {
            editorSeen = true;
            EXPECT_FALSE(action->isEnabled());
        }
    }
    EXPECT_TRUE(editorSeen);
    delete menu;

    // A reset forgets every pause.
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1003);
    EXPECT_FALSE(source->PausedPcShown());
    EXPECT_EQ(view->List().PauseText(1), "");
    // The window has to be closed and gone before the stored font is read, since the comparison is
    // with what closing has saved.
    QPointer<CKnTskPauseWnd> closing(frame);
    frame->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete closing.data();
    FontDescription stored{};
    std::int32_t points = 0;
    ENV_Read_PrivateFont2("KnTskPauseWindow", "KnTskPauseWindowFont", &stored, &points);
    EXPECT_EQ(stored.height, prompt->choice->font.height);
    vqbApp().SetPromptPort(nullptr);
}

// The break-task byte cannot be written: the core's reason is shown, and
// no request is posted.
TEST_P(TaskPauseWindowTest, AFailedWriteOfTheBreakTaskShowsTheCoresError) {
    qel::test::KernelImage image = pauseKernel();
    // The symbol still exists, so the support check passes, but its address 0x1000000 is one past
    // the largest 24-bit address and the write fails.
    image.tables["__BRKtsk"] = {1, {}, 0x1000000};
    ASSERT_TRUE(loadKernel(image));
    poke(symbol("__TCB_stat") + 1, {0x02});
    CKnTskPauseWnd* frame = openWindow();
    ASSERT_NE(frame, nullptr);
    // No responder is needed: the command must give up before it posts anything, so a plain loop
    // is enough to make the target count as running.
    writeLoopProgram();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1001);
    clickRow(list(frame), 2);
    ASSERT_TRUE(frame->State(tp_command::kPause).enabled);
    frame->OnCommand(tp_command::kPause);
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    // The text must be the core's own and not the window's general message about the function.
    EXPECT_EQ(shown[0].find("Task Pause function"), std::string::npos) << shown[0];
    EXPECT_EQ(peek(symbol("__SYS_ISS"), 2), (std::vector<std::uint8_t>{0, 0}));
    // Bit 0 is clear and the call number is still 0, so the failed write stopped the command
    // before the mailbox was touched.
    EXPECT_EQ(peek(symbol("__DBG_MODE"), 1).at(0), 0x80);
    ASSERT_EQ(IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
}

// As in the engine's tests, TCP is the one link used.
INSTANTIATE_TEST_SUITE_P(Links, TaskPauseWindowTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
