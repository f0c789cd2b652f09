// The kernel trace window and the kernel analysis window opened through the
// library's exports in a window area offscreen, over a core of arrays that
// records a kernel switching between the idle state, two tasks, a kernel
// service-call vector and an interrupt the kernel does not manage: a stop
// reads the head of the trace, the rows, bars, tips and status bar follow
// it, the analysis window follows every change, marks and the indicator
// are dragged with the mouse, scrolling analyses further, rows are hidden
// and columns widened by hand, and closing gives the user's trace settings
// back.
#include "addins/rtos/api/rtoswin.h"
#include "addins/rtos/kntrace/ckn_analyze_view.h"
#include "addins/rtos/kntrace/ckn_analyze_wnd.h"
#include "addins/rtos/kntrace/ckn_trace_view.h"
#include "addins/rtos/kntrace/ckn_trace_wnd.h"
#include "addins/rtos/kntrace/kernel_trace_host.h"
#include "addins/rtos/kntrace/kernel_trace_results.h"
#include "core/api/in2.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/views/font_description.h"
#include "host/frame/profile/profile_functions.h"
#include "window_area_fixture.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QPushButton>
#include <QTimer>

#include "host/frame/dialogs/stop_dlg_core.h"

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

// One round of the kernel, 23 cycles from time `t`: the idle state, task 1
// dispatched, its wai_sem (semaphore 3) puts it to wait and task 2 runs;
// an interrupt outside the kernel, then task 2's sig_sem makes task 1
// ready again.
void kernelRound(std::vector<QelTraceRecord>& cycles, double t) {
    const auto call = [&](std::uint32_t code, double at) {
        cycles.push_back(wordWrite(kSysTrc, code, at));
        for (int i = 1; i <= 3; ++i) cycles.push_back(wordWrite(kSysTrc, 0, at + 10 * i));
        cycles.push_back(wordWrite(kSysTrc, 3, at + 40));
    };
    cycles.push_back(byteWrite(kRunTsk, 0, t));
    cycles.push_back(byteWrite(kRunTsk, 1, t + 100));
    cycles.push_back(byteWrite(kSysTrc, 0, t + 110));
    cycles.push_back(enterVector(63, t + 200));
    call(0x1A, t + 210);
    cycles.push_back(byteWrite(kTcbStat, 18, t + 260));
    cycles.push_back(wordWrite(kSysTrc, 0, t + 270));
    cycles.push_back(byteWrite(kRunTsk, 2, t + 280));
    cycles.push_back(byteWrite(kSysTrc, 0, t + 290));
    cycles.push_back(enterVector(10, t + 400));
    cycles.push_back(enterVector(63, t + 450));
    call(0x18, t + 460);
    cycles.push_back(byteWrite(kTcbStat, 0, t + 510));
    cycles.push_back(wordWrite(kSysTrc, 0, t + 520));
    cycles.push_back(byteWrite(kSysTrc, 0, t + 530));
}

std::vector<QelTraceRecord> kernelRounds(int rounds) {
    std::vector<QelTraceRecord> cycles;
    for (int r = 0; r < rounds; ++r) kernelRound(cycles, 1000.0 * r);
    return cycles;
}

class KernelTraceWindowTest : public RtosWindowTest {
protected:
    void SetUp() override {
        RtosWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        resetFakeTraceCore();
        fakeTraceCore().installKernel();
        functions_ = fakeTraceCore().functions();
        kernelTraceAnalysis().setCore(&functions_);
        // The mode the windows program is the process's, read back from
        // the core whenever its commands show: every test starts at Break.
        kernelTraceAnalysis().settings().SetKernelTraceMode(kModeBreak);
        fakeTraceCore().rpMode = 265;
        fakeTraceCore().calls.clear();
        kernelTraceResults().colors() = defaultKernelTraceColors();
        setTraceMessagesShow([this](const std::vector<std::string>& m) { boxes_.push_back(m); });
        showArea(1100, 520);
    }
    void TearDown() override {
        closeArea();
        kernelTraceAnalysis().setCore(nullptr);
        RtosWindowTest::TearDown();
    }

    CKNTraceWnd* traceFrame() const {
        for (QMdiSubWindow* w : area_->subWindowList())
            if (auto* f = qobject_cast<CKNTraceWnd*>(w)) return f;
        return nullptr;
    }
    CKNTraceView* openTrace() {
        if (InitializeKNTraceWindow() != 1 || CreateKNTraceWindow(41500) != 1) return nullptr;
        CKNTraceWnd* frame = traceFrame();
        if (!frame) return nullptr;
        frame->resize(1000, 330);
        frame->move(0, 0);
        QApplication::processEvents();
        return qobject_cast<CKNTraceView*>(frame->View());
    }
    CKNAnalyzeView* openAnalysis() {
        if (InitializeKNAnalyzeWindow() != 1 || CreateKNAnalyzeWindow(41501) != 1) return nullptr;
        auto* frame = qobject_cast<CKNAnalyzeWnd*>(area_->activeSubWindow());
        if (!frame) return nullptr;
        frame->resize(1000, 240);
        frame->move(0, 330);
        QApplication::processEvents();
        return qobject_cast<CKNAnalyzeView*>(frame->View());
    }
    void stop() {
        vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002);
        QApplication::processEvents();
    }
    static void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // Presses at `from`, moves to `to` and lets go there.
    static void drag(QWidget* target, QPoint from, QPoint to) {
        mouse(target, QEvent::MouseButtonPress, from);
        mouse(target, QEvent::MouseMove, to);
        mouse(target, QEvent::MouseButtonRelease, to);
    }
    static std::string text(QLineEdit* edit) { return edit ? edit->text().toStdString() : "(missing)"; }
    static std::string timeText(double t) { return kernelTraceResults().TimeText(t); }

    RtosCoreFunctions functions_;
    std::vector<std::vector<std::string>> boxes_;
};

TEST_P(KernelTraceWindowTest, AStopReadsTheTraceAndBothWindowsFollowIt) {
    fakeTraceCore().cycles = kernelRounds(40);
    CKNTraceView* view = openTrace();
    ASSERT_NE(view, nullptr);
    CKNTraceWnd* frame = traceFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KN Trace Window"));
    // The kernel's events are programmed; a second request only activates.
    EXPECT_EQ(fakeTraceCore().masks[0], 31);
    EXPECT_EQ(CreateKNTraceWindow(41500), 1);
    EXPECT_EQ(vqbApp().CountOpenMDIChildFrameByName("CKNTraceView"), 1);
    CKNAnalyzeView* analysisView = openAnalysis();
    ASSERT_NE(analysisView, nullptr);
    auto* analysisFrame = qobject_cast<CKNAnalyzeWnd*>(area_->activeSubWindow());
    EXPECT_FALSE(view->Model().Analysed());
    EXPECT_FALSE(frame->StatusBar()->isVisible());
    EXPECT_FALSE(analysisFrame->MarkBar()->isVisible());

    stop();
    KernelTraceViewModel& model = view->Model();
    ASSERT_TRUE(model.Analysed());
    EXPECT_EQ(kernelTraceAnalysis().lastAnalysedCycle(), 300);
    const TimeChart& chart = model.Chart();
    EXPECT_EQ(chart.displayStart(), 0.0);
    EXPECT_EQ(chart.displayEnd(), 13100.0);  // cycle 300: round 13's second
    EXPECT_DOUBLE_EQ(chart.scale(), 39530.0 / 13100.0);
    EXPECT_DOUBLE_EQ(chart.gridTime(), 2620.0);
    // Rows: the interrupts by vector, then idle and the tasks, then unknown.
    ASSERT_EQ(model.ContextCount(), 6u);
    const std::vector<std::array<std::string, 4>> rows = {
        {" 10", "0100A0", "", "(--------)"}, {" 63", "0103F0", "", "(--------)"}, {"", "", "", "Idle"},
        {"", "", "  1", "(--------)"},       {"", "", "  2", "(--------)"},       {"", "", "", "Unknown"}};
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(model.RowTexts(i), rows[i]) << i;
    // The marks: start on the first item, end on the last up to the
    // display's end, the indicator on the first after its middle.
    const TraceMarkers& marks = kernelTraceResults().markers();
    EXPECT_EQ(marks.marker(kStartMark).time, 0.0);
    EXPECT_EQ(marks.marker(kEndMark).time, 13000.0);
    EXPECT_EQ(marks.marker(kIndicator).time, 7000.0);

    view->viewport()->repaint();
    // Every run bar up to the display end leaves its tip area, and each
    // area's record is a segment that ends where its successor begins.
    std::size_t runs = 0;
    std::size_t calls = 0;
    for (const ChartTipArea& area : view->TipAreas().areas()) {
        if (area.kind == kContextSegmentItem) ++runs;
        if (area.kind == kSystemCallItem) ++calls;
    }
    EXPECT_EQ(runs, 13u * 8 + 1);
    EXPECT_EQ(calls, 13u * 2);
    EXPECT_EQ(text(frame->Field(4178)), timeText(0.0));
    EXPECT_EQ(text(frame->Field(4179)), timeText(13000.0));
    EXPECT_EQ(text(frame->Field(4180)), timeText(13000.0));
    EXPECT_EQ(text(frame->Field(4181)), timeText(7000.0));
    EXPECT_EQ(text(frame->Field(4182)), "3.017557");
    EXPECT_EQ(text(frame->Field(4184)), "Break");
    EXPECT_TRUE(frame->StatusBar()->isVisible());

    // The tip over task 2's first run.
    const QPoint over(chart.timeToX(350.0), chart.rowMiddle(4));
    const auto hit = view->TipAreas().hitTest(over.x(), over.y());
    ASSERT_TRUE(hit);
    ASSERT_EQ(hit->kind, kContextSegmentItem);
    EXPECT_EQ(static_cast<const ContextSegment*>(hit->record)->begin, 290.0);
    EXPECT_EQ(static_cast<const ContextSegment*>(hit->record)->end, 400.0);
    mouse(view->viewport(), QEvent::MouseMove, over);
    ASSERT_NE(view->TipWidget(), nullptr);
    EXPECT_TRUE(view->TipWidget()->isVisible());
    grab(view->TipWidget(), "kn-trace-tip.png");
    mouse(view->viewport(), QEvent::MouseMove, QPoint(2, 2));
    EXPECT_EQ(view->TipWidget(), nullptr);
    // Leaving the view takes the tip with it, with no move over the view.
    mouse(view->viewport(), QEvent::MouseMove, over);
    ASSERT_NE(view->TipWidget(), nullptr);
    QEvent left(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &left);
    EXPECT_EQ(view->TipWidget(), nullptr);

    // The analysis window shows the marks and its three modes.
    EXPECT_TRUE(analysisFrame->MarkBar()->isVisible());
    EXPECT_EQ(text(analysisFrame->Field(4186)), timeText(13000.0));
    EXPECT_EQ(analysisView->Model().RowCount(), 6);
    grab(frame, "kn-trace.png");
    for (const auto& [mode, command] : {std::pair{0, kna_command::kRunTime}, std::pair{1, kna_command::kReadyRun},
                                        std::pair{2, kna_command::kSystemCall}}) {
        analysisView->OnCommand(command);
        QApplication::processEvents();
        grab(analysisFrame, "kn-analyze-" + std::to_string(mode) + ".png");
    }
    EXPECT_EQ(analysisView->Model().RowCount(), 26);
    EXPECT_TRUE(boxes_.empty());
}

// The rows name handlers by the loaded program's labels; after a load they
// name them by the new program's.
TEST_P(KernelTraceWindowTest, ALoadNamesTheRowsByTheNewProgramsLabels) {
    KernelImage first;
    first.labels = {{"tick_handler", 0xA0}};
    ASSERT_TRUE(loadKernel(first));
    fakeTraceCore().cycles = kernelRounds(2);
    CKNTraceView* view = openTrace();
    ASSERT_NE(view, nullptr);
    stop();
    ASSERT_TRUE(view->Model().Analysed());
    EXPECT_EQ(view->Model().RowTexts(0)[3], "(tick_handler)");

    KernelImage second;
    second.labels = {{"uart_handler", 0xA0}};
    ASSERT_TRUE(loadKernelUnannounced(second));
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1010);
    stop();
    ASSERT_TRUE(view->Model().Analysed());
    EXPECT_EQ(view->Model().RowTexts(0)[3], "(uart_handler)");
}

TEST_P(KernelTraceWindowTest, MarksAreDraggedScrollingAnalysesFurtherAndClosingGivesTheSettingsBack) {
    fakeTraceCore().cycles = kernelRounds(40);
    CKNTraceView* view = openTrace();
    ASSERT_NE(view, nullptr);
    CKNTraceWnd* frame = traceFrame();
    CKNAnalyzeView* analysisView = openAnalysis();
    ASSERT_NE(analysisView, nullptr);
    auto* analysisFrame = qobject_cast<CKNAnalyzeWnd*>(area_->activeSubWindow());
    stop();
    KernelTraceViewModel& model = view->Model();
    ASSERT_TRUE(model.Analysed());
    const TimeChart& chart = model.Chart();
    const TraceMarkers& marks = kernelTraceResults().markers();
    QWidget* port = view->viewport();
    const int rowY = chart.rowMiddle(2);

    // The end mark, dragged 100 pixels left, rests on the first item at or
    // right of the pointer; the analysis window's marks and run times
    // follow the release.
    const int endX = chart.timeToX(13000.0);
    drag(port, QPoint(endX, rowY), QPoint(endX - 100, rowY));
    const double end = marks.marker(kEndMark).time;
    EXPECT_LT(end, 13000.0);
    EXPECT_GE(chart.timeToX(end), endX - 100);
    EXPECT_FALSE(marks.IsMarkerDragging(kEndMark));
    EXPECT_EQ(text(analysisFrame->Field(4186)), timeText(end));
    double total = 0.0;
    for (const RunStatistics& s : kernelTraceResults().runStatistics()) total += s.total;
    EXPECT_DOUBLE_EQ(total, end);
    // The indicator, dragged right, rests on the last item at or left of
    // the pointer.
    const int indicatorX = chart.timeToX(7000.0);
    drag(port, QPoint(indicatorX, rowY), QPoint(indicatorX + 60, rowY));
    const double indicator = marks.marker(kIndicator).time;
    EXPECT_GT(indicator, 7000.0);
    EXPECT_LE(chart.timeToX(indicator), indicatorX + 60);
    QApplication::processEvents();  // the status bar follows the paint
    EXPECT_EQ(text(frame->Field(4181)), timeText(indicator));

    // Paging right analyses further cycles under the stop dialog; its stop
    // button keeps the display where it was.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CStopDlgCore*>(w); dialog && dialog->isVisible()) dialog->StopButton()->click();
    });
    view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(chart.displayStart(), 0.0);
    EXPECT_GT(kernelTraceAnalysis().lastAnalysedCycle(), 300);
    view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(chart.displayStart(), 13100.0);
    EXPECT_EQ(chart.displayEnd(), 26200.0);
    EXPECT_EQ(kernelTraceAnalysis().lastAnalysedCycle(), 26 * 23 + 3);  // round 26's call at 26200
    EXPECT_EQ(view->horizontalScrollBar()->value(), static_cast<int>(13100.0 * 65536 / 39530.0));
    // The right arrow scrolls by a tenth of the display.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(view, &right);
    EXPECT_DOUBLE_EQ(chart.displayStart(), 13100.0 + 1310.0);

    // A press on a name released on the same row hides the row; released on
    // another row it moves there. The order is saved at once.
    view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    const TraceColumns& columns = model.Columns();
    const int nameX = columns[TraceColumns::kName].left + 5;
    drag(port, QPoint(nameX, chart.rowMiddle(2)), QPoint(nameX, chart.rowMiddle(2)));
    EXPECT_EQ(model.Context(2)->visible, 0u);
    drag(port, QPoint(nameX, chart.rowMiddle(5)), QPoint(nameX, chart.rowMiddle(0)));
    EXPECT_EQ(model.RowTexts(0)[3], "Unknown");
    EXPECT_EQ(AfxGetProfileString("KN Trace Window : Order of Context", "NumofContext", ""), "6");
    EXPECT_EQ(AfxGetProfileString("KN Trace Window : Order of Context", "Index0", ""), "22,0,1");
    EXPECT_EQ(analysisView->Model().Row(0)->cells[3], "Unknown");
    // The "(name)" column's border, dragged 40 pixels right.
    const int width = columns[TraceColumns::kName].widthChars;
    const int border = columns[TraceColumns::kName].right;
    drag(port, QPoint(border, 3), QPoint(border + 40, 3));
    // The border lands on a whole character of the font in use.
    EXPECT_LE(columns[TraceColumns::kName].right, border + 40);
    EXPECT_GT(columns[TraceColumns::kName].right, border + 40 - model.CharWidth());
    EXPECT_EQ(columns[TraceColumns::kName].widthChars, (border + 40 - columns[TraceColumns::kName].left) / model.CharWidth());
    EXPECT_GT(columns[TraceColumns::kName].widthChars, width);
    view->viewport()->repaint();
    grab(frame, "kn-trace-hidden-row.png");

    // While the target runs Close is greyed and the window stays.
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1001);
    EXPECT_FALSE(frame->CloseEnabled());
    int closeItems = 0;
    for (QAction* action : frame->systemMenu()->actions()) {
        if (!action->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Close"))) continue;
        ++closeItems;
        EXPECT_FALSE(action->isEnabled());
    }
    EXPECT_EQ(closeItems, 1);
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(model.Analysed());
    stop();
    EXPECT_TRUE(frame->CloseEnabled());

    // Closing restores the user's settings, saves the colours and columns
    // and leaves the analysis window with nothing. The columns go with the
    // view.
    const int savedWidth = columns[TraceColumns::kName].widthChars;
    QPointer<CKNTraceWnd> closing(frame);
    EXPECT_TRUE(frame->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete closing.data();
    EXPECT_EQ(fakeTraceCore().masks[0], 5);
    EXPECT_EQ(fakeTraceCore().rm, '1');
    EXPECT_EQ(AfxGetProfileString("KN Trace Window : Color", "COLOR_INDICATOR", ""), "ff0000");
    EXPECT_EQ(AfxGetProfileString("KN Trace Window", "KN Trace WindowView", ""),
              "5,8,5," + std::to_string(savedWidth) + ",0");
    QApplication::processEvents();
    EXPECT_FALSE(analysisFrame->MarkBar()->isVisible());
    EXPECT_EQ(analysisView->Model().RowCount(), 0);
    // The next window opens with the widths the last one saved.
    CKNTraceView* again = openTrace();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Model().Columns()[TraceColumns::kName].widthChars, savedWidth);
}

// A trace of one cycle has no span: scale 1, everything at the chart's
// left. Without __SYS_TRC the events cannot be programmed: the settings
// go back at once, and a stop reads nothing and shows nothing.
TEST_P(KernelTraceWindowTest, ATraceWithoutSpanAndAKernelWithoutTheCallWord) {
    fakeTraceCore().cycles = {byteWrite(kRunTsk, 0, 500.0)};
    CKNTraceView* view = openTrace();
    ASSERT_NE(view, nullptr);
    stop();
    ASSERT_TRUE(view->Model().Analysed());
    EXPECT_EQ(view->Model().Chart().scale(), 1.0);
    view->viewport()->repaint();
    EXPECT_EQ(text(traceFrame()->Field(4182)), "1.000000");
    EXPECT_EQ(view->Model().Chart().timeToX(500.0), view->Model().Chart().chartLeft());
    // A call only tasks may issue, made from an interrupt handler: its
    // message is shown once, after the pass.
    fakeTraceCore().symbols["__INTOS_20"] = 0x1234;  // vector 20's handler is the kernel's
    fakeTraceCore().cycles = {enterVector(20, 1.0), enterVector(63, 2.0), byteWrite(kSysTrc, 0, 3.0),
                              byteWrite(kSysTrc, 0, 4.0)};
    stop();
    EXPECT_TRUE(view->Model().Analysed());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].size(), 1u);
    boxes_.clear();
    area_->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    resetFakeTraceCore();
    fakeTraceCore().installKernel();
    fakeTraceCore().symbols.erase("__SYS_TRC");
    fakeTraceCore().cycles = kernelRounds(2);
    view = openTrace();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(fakeTraceCore().rm, '1');
    EXPECT_EQ(fakeTraceCore().masks[0], 5);
    stop();
    EXPECT_FALSE(view->Model().Analysed());
    EXPECT_EQ(fakeTraceCore().cycleReads, 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(traceFrame()->StatusBar()->isVisible());
}

TEST_P(KernelTraceWindowTest, CommandsZoomChangeTheModeAndASearchBringsTheIndicatorIntoView) {
    fakeTraceCore().cycles = kernelRounds(40);
    CKNTraceView* view = openTrace();
    ASSERT_NE(view, nullptr);
    stop();
    KernelTraceViewModel& model = view->Model();
    const TimeChart& chart = model.Chart();
    ASSERT_TRUE(model.Analysed());
    EXPECT_FALSE(view->State(kt_command::kStop).enabled);
    EXPECT_FALSE(view->State(kt_command::kRestart).enabled);
    EXPECT_TRUE(view->State(kt_command::kBreak).checked);
    // With the target running and the last stop's chart shown, Restart is
    // offered and Stop is not.
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1001);
    EXPECT_TRUE(view->State(kt_command::kRestart).enabled);
    EXPECT_FALSE(view->State(kt_command::kStop).enabled);
    view->OnCommand(kt_command::kAfter);
    EXPECT_EQ(fakeTraceCore().rpMode, 266);
    EXPECT_TRUE(view->State(kt_command::kAfter).checked);
    EXPECT_FALSE(view->State(kt_command::kBreak).checked);
    stop();
    view->viewport()->repaint();
    EXPECT_EQ(text(traceFrame()->Field(4184)), "After");

    // Expand, then Reduce down to the whole trace, analysed to its end.
    const double scale = chart.scale();
    view->OnCommand(kt_command::kExpand);
    EXPECT_DOUBLE_EQ(chart.scale(), scale * 1.5);
    EXPECT_DOUBLE_EQ(chart.displayEnd(), 39530.0 / (scale * 1.5));
    for (int i = 0; i < 5; ++i) view->OnCommand(kt_command::kReduce);
    EXPECT_EQ(chart.scale(), 1.0);
    EXPECT_EQ(chart.displayEnd(), 39530.0);
    EXPECT_EQ(kernelTraceAnalysis().lastAnalysedCycle(), 40 * 23 - 1);
    EXPECT_FALSE(view->State(kt_command::kReduce).enabled);
    // Adjust shows the stretch between the marks.
    view->OnCommand(kt_command::kAdjust);
    EXPECT_EQ(chart.displayStart(), 0.0);
    EXPECT_EQ(chart.displayEnd(), 13000.0);

    // The search dialog opens once; a search that moves the indicator out
    // of the display brings the display to it.
    view->OnCommand(kt_command::kSearch);
    ASSERT_NE(view->SearchDialog(), nullptr);
    CSysCallSearchDlg* dialog = view->SearchDialog();
    view->OnCommand(kt_command::kSearch);
    EXPECT_EQ(view->SearchDialog(), dialog);
    SystemCallCriteria waiSem;
    waiSem.nameFlag = 1;
    waiSem.names = {"wai_sem"};
    EXPECT_EQ(view->Search(0, waiSem), 1);
    EXPECT_EQ(kernelTraceResults().markers().marker(kIndicator).time, 7200.0);
    EXPECT_EQ(chart.displayStart(), 0.0);
    view->OnCommand(kt_command::kExpand);
    view->OnCommand(kt_command::kExpand);
    ASSERT_LT(chart.displayEnd(), 8200.0);
    EXPECT_EQ(view->Search(0, waiSem), 1);
    EXPECT_EQ(kernelTraceResults().markers().marker(kIndicator).time, 8200.0);
    EXPECT_TRUE(chart.inDisplay(8200.0));
    EXPECT_DOUBLE_EQ(chart.displayStart() + (chart.displayEnd() - chart.displayStart()) / 2, 8200.0);
    dialog->close();
    EXPECT_EQ(view->SearchDialog(), nullptr);

    // The value dialog shows the grid time in its parts and takes new ones;
    // parts that come to 0 keep the grid time.
    const auto answerValues = [](std::array<const char*, 7> fields) {
        QTimer::singleShot(0, [fields] {
            auto* values = qobject_cast<CTraceValueDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(values, nullptr);
            for (int i = 0; i < 7; ++i) values->Field(i)->setText(QString::fromLatin1(fields[static_cast<std::size_t>(i)]));
            values->accept();
        });
    };
    answerValues({"0", "0", "0", "2", "0", "2.0", "3.0"});
    view->OnCommand(kt_command::kValue);
    double twoMs = 0.0;
    ASSERT_EQ(IN2_reverse_convert_time(&twoMs, 0, 0, 0, 2, 0, 0), 1);
    EXPECT_EQ(chart.gridTime(), twoMs);
    EXPECT_EQ(chart.expandRate(), 2.0);
    EXPECT_EQ(chart.reduceRate(), 3.0);
    answerValues({"0", "0", "0", "0", "0", "2.0", "3.0"});
    view->OnCommand(kt_command::kValue);
    EXPECT_EQ(chart.gridTime(), twoMs);
    // The colour dialog's colours replace the trace's.
    QTimer::singleShot(0, [] {
        auto* colours = qobject_cast<CTraceColorDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(colours, nullptr);
        colours->m_Colors[colorDialogIndex(COLOR_INDICATOR)] = 0x00123456;
        colours->accept();
    });
    view->OnCommand(kt_command::kColor);
    EXPECT_EQ(kernelTraceResults().colors()[COLOR_INDICATOR], 0x00123456u);
    // Restart stops, clears and restarts the trace while the target runs.
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1001);
    fakeTraceCore().calls.clear();
    view->OnCommand(kt_command::kRestart);
    EXPECT_EQ(fakeTraceCore().calls, (std::vector<std::string>{"Rtt_Stop", "Rtt_Clear", "Rtt_Restart"}));
    stop();

    // The font dialog's choice: taller rows, the columns laid out again.
    class FontPrompt final : public host::PromptPort {
    public:
        std::optional<host::FontChoice> chooseFont(const FontDescription&) override {
            QFont big(QStringLiteral("Monospace"));
            big.setPixelSize(30);
            return host::FontChoice{host::descriptionFromFont(big), 0};
        }
    };
    vqbApp().SetPromptPort(std::make_shared<FontPrompt>());
    const int rowHeight = model.RowHeight();
    const int nameRight = model.Columns()[TraceColumns::kName].right;
    view->OnCommand(kt_command::kFont);
    vqbApp().SetPromptPort(nullptr);
    EXPECT_GT(model.RowHeight(), rowHeight);
    EXPECT_GT(model.Columns()[TraceColumns::kName].right, nameRight);
    EXPECT_EQ(model.Columns().chartLeft(), model.Columns()[TraceColumns::kName].right);

    // Init Order forgets the user's order; a load clears the chart.
    AfxWriteProfileString("KN Trace Window : Order of Context", "NumofContext", "1", nullptr);
    view->OnCommand(kt_command::kInitOrder);
    EXPECT_EQ(AfxGetProfileString("KN Trace Window : Order of Context", "NumofContext", "none"), "none");
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1010);
    EXPECT_FALSE(model.Analysed());
    QApplication::processEvents();
    EXPECT_FALSE(traceFrame()->StatusBar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Links, KernelTraceWindowTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
