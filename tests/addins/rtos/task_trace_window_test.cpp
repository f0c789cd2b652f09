// The task trace and task analysis windows opened through the library's
// exports in a window area offscreen, on a kernel image loaded into
// qelvarsim: over the trace double, the RTOS Information dialog answered
// from the test, a stop reading the running-task writes, the rows named
// through %TaskID, bars and tips, the statistics between the marks and the
// longest-run clicks stepping the indicator; with the real core the window
// opens and stays empty. Screenshots of both windows.
#include "addins/rtos/api/rtoswin.h"
#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/tasktrace/cos_analyze_view.h"
#include "addins/rtos/tasktrace/cos_analyze_wnd.h"
#include "addins/rtos/tasktrace/cos_trace_view.h"
#include "addins/rtos/tasktrace/cos_trace_wnd.h"
#include "addins/rtos/tasktrace/task_trace_dialogs.h"
#include "core/api/exp.h"
#include "core/api/load.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/profile/profile_functions.h"
#include "window_area_fixture.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"
#include "tests/addins/rtos/task_trace_cycles.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace qel::rtos::test {
namespace {

class TaskTraceWindowTest : public RtosWindowTest {
protected:
    void SetUp() override {
        RtosWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        EXP_Init();
        resetFakeTraceCore();
        showArea(1200, 440);
        ASSERT_EQ(InitializeOSTraceWindow(), 1);
        ASSERT_EQ(InitializeOSAnalyzeWindow(), 1);
        taskTrace().errors = recordingErrors();
    }
    void TearDown() override {
        closeArea();
        taskTrace().setCore(nullptr);
        taskTrace().errors = host::standardDialogErrors();
        RtosWindowTest::TearDown();
    }
    template <typename Wnd, typename View>
    View* open(std::int32_t (*create)(std::int32_t), std::int32_t id) {
        if (create(id) != 1) return nullptr;
        auto* frame = qobject_cast<Wnd*>(area_->activeSubWindow());
        if (!frame) return nullptr;
        QApplication::processEvents();
        return qobject_cast<View*>(frame->View());
    }
    void click(QWidget* widget, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }
    void moveTo(QWidget* widget, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    std::string field(QWidget* frame, const char* id) {
        auto* edit = frame->findChild<QLineEdit*>(QString::fromLatin1(id));
        return edit ? edit->text().toStdString() : "(missing)";
    }
    RtosCoreFunctions mixed_;
};

// The periods between the marks, from the records themselves.
struct Expected {
    std::uint32_t count = 0;
    double total = 0;
    double longest = 0;
};

TEST_P(TaskTraceWindowTest, AStopReadsTheSwitchesIntoRowsBarsTipsAndStatistics) {
    ASSERT_TRUE(loadKernel(qel::test::sampleKernel()));
    std::uint32_t runTask = 0;
    ASSERT_EQ(LOAD_SymToVal(0, "__RUNtsk", &runTask), 1);
    mixed_ = withFakeTrace(rtosCore());
    taskTrace().setCore(&mixed_);
    storeRtosInformation(nullptr, nullptr, nullptr);

    // Nothing is stored: the dialog opens with the defaults and OK keeps them.
    std::vector<std::string> offered;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CRtosInfoDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = {dialog->AddressBox()->currentText().toStdString(),
                   dialog->SizeList()->currentText().toStdString(), dialog->EntryField()->text().toStdString()};
        grab(dialog, "os-trace-rtos-dialog.png");
        dialog->accept();
    });
    COSTraceView* trace = open<COSTraceWnd, COSTraceView>(CreateOSTraceWindow, 41600);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(offered, (std::vector<std::string>{"__RUNtsk", "Byte", "[__D_TCB_ENT+(%TaskID-1)*@4].l & 0xffffff"}));
    EXPECT_EQ(AfxGetProfileString("RTOS Information", "PID::AddSize", ""), "1B");
    auto* traceFrame = qobject_cast<COSTraceWnd*>(area_->activeSubWindow());
    EXPECT_EQ(traceFrame->windowTitle(), QStringLiteral("Task Trace Window"));
    // The trace records only the writes of the running-task byte.
    EXPECT_EQ(fakeTraceCore().eventTable[1], static_cast<std::int32_t>(runTask));
    EXPECT_FALSE(traceFrame->DialogBar()->isVisible());

    // Task 1 writes its id twice, then 2, 3, 2 (A-B-A), 1 and 3.
    fakeTraceCore().cycles = pidWrites(runTask, PidWrite::Byte,
                                       {{1, 100}, {1, 150}, {2, 300}, {3, 450}, {2, 500}, {1, 800}, {3, 1000}});
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002);
    TaskTraceViewModel& model = trace->Model();
    ASSERT_TRUE(model.Ready());
    ASSERT_EQ(model.RowCount(), 4u);
    const std::array<std::string, 2> rows[] = {{"  1", "(_start)"}, {"  2", "(worker)"}, {"  3", "(--------)"},
                                               {"???", "Unknown"}};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(model.RowTexts(i), rows[i]) << i;
    TaskTraceData& data = taskTrace().data();
    ASSERT_EQ(data.eventCount(), 6u);
    EXPECT_EQ(data.GetMarkTime(kMarkStart), 100);
    EXPECT_EQ(data.GetMarkTime(kMarkEnd), 1000);
    EXPECT_EQ(data.GetMarkTime(kMarkIndicator), 800);
    EXPECT_TRUE(traceFrame->DialogBar()->isVisible());
    EXPECT_EQ(field(traceFrame, "4174"), "Break");
    EXPECT_EQ(field(traceFrame, "4172"), "1.000000");

    // While the target runs the data stays, Close is greyed and only a
    // restart of the recording is offered; the next stop reads again.
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1001);
    EXPECT_FALSE(traceFrame->CloseEnabled());
    EXPECT_TRUE(model.Ready());
    EXPECT_TRUE(trace->CommandState(os_trace_command::kTraceRestart).enabled);
    EXPECT_FALSE(trace->CommandState(os_trace_command::kTraceStop).enabled);
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002);
    EXPECT_TRUE(traceFrame->CloseEnabled());
    ASSERT_TRUE(model.Ready());

    // Every record is a bar with a tip; the tip of task 2's first run.
    trace->viewport()->repaint();
    ASSERT_EQ(trace->TipAreas().areas().size(), 6u);
    const ChartTipArea second = trace->TipAreas().areas()[1];
    EXPECT_EQ(static_cast<const TaskSwitchRecord*>(second.record), data.recordAt(1));
    moveTo(trace->viewport(), second.rect.center());
    ASSERT_NE(trace->TipWidget(), nullptr);
    const auto lines = model.TipLines(*data.recordAt(1));
    EXPECT_EQ(lines[0], "ID=D'  2 (worker)");
    EXPECT_EQ(lines[1].rfind("begin:", 0), 0u);
    EXPECT_EQ(model.TipLines(*data.recordAt(5))[2], "end:???");
    grab(trace->TipWidget(), "os-trace-tip.png");
    moveTo(trace->viewport(), QPoint(2, 2));
    EXPECT_EQ(trace->TipWidget(), nullptr);
    moveTo(trace->viewport(), second.rect.center());
    ASSERT_NE(trace->TipWidget(), nullptr);
    QEvent left(QEvent::Leave);
    QApplication::sendEvent(trace->viewport(), &left);
    EXPECT_EQ(trace->TipWidget(), nullptr);

    // The analysis shows what the records between the marks give.
    COSAnalyzeView* analysis = open<COSAnalyzeWnd, COSAnalyzeView>(CreateOSAnalyzeWindow, 41601);
    ASSERT_NE(analysis, nullptr);
    auto* analysisFrame = qobject_cast<COSAnalyzeWnd*>(area_->activeSubWindow());
    area_->tileSubWindows();
    QApplication::processEvents();
    std::map<std::uint32_t, Expected> expected;
    for (EventPosition p = 0; p < data.eventCount(); ++p) {
        const TaskSwitchRecord* r = data.recordAt(p);
        const double end = r->end == 0 ? 1000 : r->end;
        if (r->start >= 1000) continue;
        Expected& e = expected[r->to.id];
        ++e.count;
        e.total += end - r->start;
        e.longest = std::max(e.longest, end - r->start);
    }
    ASSERT_EQ(expected.size(), 3u);
    for (const auto& [id, e] : expected) {
        const TaskRunStats* s = data.FindStats(kTaskContextKind, id);
        ASSERT_NE(s, nullptr) << id;
        EXPECT_EQ(s->count, e.count) << id;
        EXPECT_EQ(s->total, e.total) << id;
        EXPECT_EQ(s->max, e.longest) << id;
        EXPECT_DOUBLE_EQ(s->ratio, e.total / 900.0) << id;
    }
    const TaskAnalysisModel::Row first = analysis->Model().RowAt(0);
    EXPECT_EQ(first.cells[0], "  1");
    EXPECT_EQ(first.cells[1], "(_start)");
    EXPECT_EQ(first.cells[2], "     2");
    EXPECT_EQ(first.cells[7], "  44.44");
    EXPECT_EQ(analysis->Model().RowAt(3).cells[1], "Unknown");
    EXPECT_TRUE(analysisFrame->MarkBar()->isVisible());

    // Task 1 ran longest twice: clicks step the indicator to each and back.
    const TaskColumn& maxCell = analysis->Model().Columns()[kMaxRunColumn];
    const int lh = analysis->Model().LineHeight();
    const QPoint task1Max((maxCell.left + maxCell.right) / 2, lh + lh / 2);
    std::vector<double> steps;
    for (int i = 0; i < 3; ++i) {
        click(analysis->viewport(), task1Max);
        steps.push_back(data.GetMarkTime(kMarkIndicator));
        EXPECT_TRUE(analysis->Model().RowAt(0).maxInverted);
    }
    EXPECT_EQ(steps, (std::vector<double>{100, 800, 100}));
    EXPECT_EQ(field(traceFrame, "4171"), field(traceFrame, "4168"));  // the indicator at the start mark
    traceFrame->setGeometry(0, 0, 1180, 260);
    analysisFrame->setGeometry(0, 260, 1180, 180);
    QApplication::processEvents();
    grab(traceFrame, "os-trace.png");
    grab(analysisFrame, "os-analyze.png");

    // Only one window of each kind: a second create activates the open one.
    EXPECT_EQ(CreateOSTraceWindow(41602), 1);
    EXPECT_EQ(area_->subWindowList().size(), 2);
}

TEST_P(TaskTraceWindowTest, WithTheRealCoreTheWindowOpensAndStaysEmpty) {
    ASSERT_TRUE(loadKernel(qel::test::sampleKernel()));
    // Cancelled with nothing stored: the window says why and opens anyway.
    storeRtosInformation(nullptr, nullptr, nullptr);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CRtosInfoDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    COSTraceView* trace = open<COSTraceWnd, COSTraceView>(CreateOSTraceWindow, 41600);
    ASSERT_NE(trace, nullptr);
    expectRefusal("error 20600");
    storeRtosInformation("__RUNtsk", "1B", "[__D_TCB_ENT+(%TaskID-1)*@4].l & 0xffffff");
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1010);
    vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002);
    EXPECT_FALSE(trace->Model().Ready());
    auto* frame = qobject_cast<COSTraceWnd*>(area_->activeSubWindow());
    EXPECT_FALSE(frame->DialogBar()->isVisible());
    trace->viewport()->repaint();
    EXPECT_TRUE(trace->TipAreas().areas().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, TaskTraceWindowTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
