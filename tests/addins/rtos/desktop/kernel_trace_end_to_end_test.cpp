// The kernel trace and kernel analysis windows end to end, offscreen, in
// the desktop started over the built libraries with the trace double as
// core: the kernel script's trace is read at a stop, the chart's rows,
// bars, service calls and tips follow the script in order, the analysis
// window follows, the marks are dragged with the mouse, the search and the
// pick-up find the script's wai_sem calls, and scrolling analyses past the
// head under the stop dialog.
#include "addins/rtos/kntrace/ckn_analyze_view.h"
#include "addins/rtos/kntrace/ckn_analyze_wnd.h"
#include "addins/rtos/kntrace/ckn_trace_view.h"
#include "addins/rtos/kntrace/ckn_trace_wnd.h"
#include "addins/rtos/kntrace/kernel_trace_results.h"
#include "addins/rtos/kntrace/kernel_trace_texts.h"
#include "addins/rtos/kntrace/service_call_table.h"
#include "addins/rtos/kntrace/trace_dialogs.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/dialogs/stop_dlg_core.h"
#include "host/frame/mainframe/main_frame.h"
#include "kernel_trace_desktop.h"
#include "rtos_desktop_tests.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <set>

namespace qel::rtos::test {
namespace {

using qel::test::KernelScript;

void mouse(QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void drag(QWidget* target, QPoint from, QPoint to) {
    mouse(target, QEvent::MouseButtonPress, from);
    mouse(target, QEvent::MouseMove, to);
    mouse(target, QEvent::MouseButtonRelease, to);
}

std::string text(QLineEdit* edit) { return edit ? edit->text().toStdString() : "(missing)"; }
std::string timeText(double t) { return kernelTraceResults().TimeText(t); }

void grab(QWidget* widget, const std::string& name) {
    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    QVERIFY(widget->grab().save(QString::fromStdString(std::string(QEL_TEST_ARTIFACTS "/") + name)));
}

// Selects the one name in a conditions list.
void selectName(SystemCallConditions& conditions, const char* name) {
    conditions.Check(0)->setChecked(true);
    const auto found = conditions.Names()->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.front()->setSelected(true);
}

}  // namespace

class KernelTraceEndToEnd : public QObject {
    Q_OBJECT

private:
    KernelTraceDesktop desktop_;

private slots:
    void cleanup() { QCOMPARE(desktop_.stop(), 0); }

    void aStopReadsTheScriptsTraceAndBothWindowsFollowIt() {
        qel::test::KernelTraceImageOptions image;
        image.managedInterrupts = {20};
        const std::string why = desktop_.start(DesktopCore::TraceDouble, image);
        if (why.find("gcc -m32") == 0) QSKIP("gcc -m32 is not usable here");
        QVERIFY2(why.empty(), why.c_str());
        const KernelScript script = qel::test::kernelScriptRounds(8);
        const std::vector<QelTraceRecord>& records = script.records();
        desktop_.trace().cycles = records;

        host::CMainFrame* main = desktop_.frame();
        main->resize(1200, 900);
        QVERIFY(main->router().run(kKernelTraceWindowId));
        auto* frame = qobject_cast<CKNTraceWnd*>(vqbApp().GetFrameWnd("CKNTraceWnd"));
        QVERIFY(frame);
        frame->resize(1000, 420);
        frame->move(0, 0);
        QVERIFY(main->router().run(kKernelAnalysisWindowId));
        auto* analysisFrame = qobject_cast<CKNAnalyzeWnd*>(vqbApp().GetFrameWnd("CKNAnalyzeWnd"));
        QVERIFY(analysisFrame);
        analysisFrame->resize(1000, 300);
        analysisFrame->move(0, 420);
        QApplication::processEvents();
        auto* view = qobject_cast<CKNTraceView*>(frame->View());
        auto* analysisView = qobject_cast<CKNAnalyzeView*>(analysisFrame->View());
        QVERIFY(view && analysisView);
        QVERIFY(!view->Model().Analysed());

        // The stop as the core raises it: the head of the script's trace.
        host::coreFunctions().EVT_Happen(1002);
        QApplication::processEvents();
        KernelTraceViewModel& model = view->Model();
        QVERIFY(model.Analysed());
        QCOMPARE(kernelTraceAnalysis().lastAnalysedCycle(), 300);
        QVERIFY(desktop_.trace().cycleReads >= 301);
        const TimeChart& chart = model.Chart();
        QCOMPARE(chart.displayStart(), records.front().time);
        QCOMPARE(chart.displayEnd(), records[300].time);
        // The first round's interrupt issued wup_tsk: one box after the pass,
        // naming the handler by the loaded program's label.
        QTRY_COMPARE_WITH_TIMEOUT(desktop_.messageCount(), std::size_t(1), 2000);
        const std::string box = desktop_.messages();
        QVERIFY2(box.find("VEC = 20, 010240, (vec_20)") != std::string::npos, box.c_str());
        QVERIFY2(box.find("Interrupt No. = 63") != std::string::npos, box.c_str());

        // Rows: the interrupts by vector with their handlers and labels,
        // then idle and the tasks by their entries' labels, then unknown.
        const auto handler = [](std::uint32_t vector) {
            char address[16];
            std::snprintf(address, sizeof address, "%06X", unsigned(qel::test::vectorHandler(vector)));
            return std::string(address);
        };
        const std::vector<std::array<std::string, 4>> rows = {
            {" 10", handler(10), "", "(vec_10)"}, {" 11", handler(11), "", "(--------)"},
            {" 20", handler(20), "", "(vec_20)"}, {" 58", handler(58), "", "(vec_58)"},
            {" 60", handler(60), "", "(vec_60)"}, {" 61", handler(61), "", "(--------)"},
            {" 62", handler(62), "", "(vec_62)"}, {" 63", handler(63), "", "(--------)"},
            {"", "", "", "Idle"},                 {"", "", "  1", "(task_1)"},
            {"", "", "  2", "(task_2)"},          {"", "", "  3", "(task_3)"},
            {"", "", "", "Unknown"}};
        QCOMPARE(model.ContextCount(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto cells = model.RowTexts(i);
            QVERIFY2(cells == rows[i], (cells[0] + "|" + cells[1] + "|" + cells[2] + "|" + cells[3]).c_str());
        }

        // Bars: the run of every switch up to the display end, in trace
        // order; each begins at a record and lasts until the next switch's
        // record. Calls: the script's, in order, at their vector reads.
        view->viewport()->repaint();
        std::set<double> recordTimes;
        for (const QelTraceRecord& r : records) recordTimes.insert(r.time);
        std::vector<const ContextSegment*> runs;
        std::vector<const ChartTipArea*> calls;
        for (const ChartTipArea& area : view->TipAreas().areas()) {
            if (area.kind == kContextSegmentItem) runs.push_back(static_cast<const ContextSegment*>(area.record));
            if (area.kind == kSystemCallItem) calls.push_back(&area);
        }
        QVERIFY(runs.size() > 40);
        for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
            QVERIFY(recordTimes.count(runs[i]->begin));
            QCOMPARE(runs[i]->end, runs[i + 1]->begin);
            QVERIFY(runs[i]->end >= runs[i]->begin);
        }
        QVERIFY(runs.back()->begin <= chart.displayEnd());
        std::size_t scripted = 0;
        while (scripted < script.calls().size() && script.calls()[scripted].entered <= chart.displayEnd()) ++scripted;
        QCOMPARE(calls.size(), scripted);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto* call = static_cast<const SystemCallRecord*>(calls[i]->record);
            QCOMPARE(call->owningSegment->begin, script.calls()[i].entered);
            QCOMPARE(call->words[0], std::uint32_t(script.calls()[i].code));
        }

        // The tip over the first call, task 1's wai_sem.
        const QPoint overCall = calls[0]->rect.center();
        mouse(view->viewport(), QEvent::MouseMove, overCall);
        QVERIFY(view->TipWidget() && view->TipWidget()->isVisible());
        TextLines lines;
        SystemCallLines(lines, *static_cast<const SystemCallRecord*>(calls[0]->record), kernelTraceResults().texts());
        QVERIFY(!lines.empty());
        QVERIFY2(lines[0].find("wai_sem") != std::string::npos, lines[0].c_str());
        grab(view->TipWidget(), "kn-trace-script-tip.png");
        mouse(view->viewport(), QEvent::MouseMove, QPoint(2, 2));
        QVERIFY(!view->TipWidget());

        // The analysis window follows the stop's 1305.
        QVERIFY(analysisFrame->MarkBar()->isVisible());
        const TraceMarkers& marks = kernelTraceResults().markers();
        QCOMPARE(text(analysisFrame->Field(4186)), timeText(marks.marker(kEndMark).time));
        QCOMPARE(analysisView->Model().RowCount(), static_cast<int>(rows.size()));
        grab(frame, "kn-trace-script.png");

        // The end mark dragged 120 pixels left and the indicator 60 right:
        // each rests on an item, the analysis window's marks and run times
        // follow the release.
        const int rowY = chart.rowMiddle(9);
        const int endX = chart.timeToX(marks.marker(kEndMark).time);
        drag(view->viewport(), QPoint(endX, rowY), QPoint(endX - 120, rowY));
        const double end = marks.marker(kEndMark).time;
        QVERIFY(chart.timeToX(end) >= endX - 120 && chart.timeToX(end) < endX);
        QVERIFY(recordTimes.count(end));
        QCOMPARE(text(analysisFrame->Field(4186)), timeText(end));
        double total = 0.0;
        for (const RunStatistics& s : kernelTraceResults().runStatistics()) total += s.total;
        QCOMPARE(total, end - marks.marker(kStartMark).time);
        const double indicatorBefore = marks.marker(kIndicator).time;
        const int indicatorX = chart.timeToX(indicatorBefore);
        drag(view->viewport(), QPoint(indicatorX, rowY), QPoint(indicatorX + 60, rowY));
        const double indicator = marks.marker(kIndicator).time;
        QVERIFY(indicator > indicatorBefore);
        QVERIFY(chart.timeToX(indicator) <= indicatorX + 60);
        QApplication::processEvents();
        QCOMPARE(text(frame->Field(4181)), timeText(indicator));

        // The search finds the next wai_sem after the indicator.
        view->OnCommand(kt_command::kSearch);
        CSysCallSearchDlg* search = view->SearchDialog();
        QVERIFY(search);
        selectName(search->Conditions(), "wai_sem");
        search->OnFindNext();
        double next = 0;
        for (const auto& c : script.calls()) {
            if (c.code == 0x1A && c.entered > indicator) {
                next = c.entered;
                break;
            }
        }
        QVERIFY(next > 0);
        QCOMPARE(marks.marker(kIndicator).time, next);
        search->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Mode 2 lists the calls between the marks; the pick-up of wai_sem
        // keeps only those.
        analysisView->OnCommand(kna_command::kSystemCall);
        QApplication::processEvents();
        std::size_t between = 0, waiSem = 0;
        for (const auto& c : script.calls()) {
            if (c.entered < marks.marker(kStartMark).time || c.entered > end) continue;
            ++between;
            if (c.code == 0x1A) ++waiSem;
        }
        QCOMPARE(analysisView->Model().RowCount(), static_cast<int>(between));
        grab(analysisFrame, "kn-analyze-script-2.png");
        QTimer::singleShot(0, [] {
            auto* pick = qobject_cast<CSysCallPickUpDlg*>(QApplication::activeModalWidget());
            if (!pick) return;
            selectName(pick->Conditions(), "wai_sem");
            pick->accept();
        });
        analysisView->OnCommand(kna_command::kPickUp);
        QApplication::processEvents();
        QVERIFY(analysisView->Model().PickUpOn());
        QCOMPARE(analysisView->Model().RowCount(), static_cast<int>(waiSem));
        for (int r = 0; r < analysisView->Model().RowCount(); ++r) {
            const auto row = analysisView->Model().Row(r);
            QVERIFY(row);
            QVERIFY(std::find(row->cells.begin(), row->cells.end(), "wai_sem") != row->cells.end());
        }
        grab(analysisFrame, "kn-analyze-script-pickup.png");
        for (const auto& [mode, command] :
             {std::pair{0, kna_command::kRunTime}, std::pair{1, kna_command::kReadyRun}}) {
            analysisView->OnCommand(command);
            QApplication::processEvents();
            grab(analysisFrame, "kn-analyze-script-" + std::to_string(mode) + ".png");
        }

        // Paging right analyses past the head under the stop dialog; its
        // stop button, clicked once, keeps the display where it was; the
        // next page goes on.
        int stopClicks = 0;
        QTimer::singleShot(0, [&stopClicks] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<CStopDlgCore*>(w); dialog && dialog->isVisible()) {
                    ++stopClicks;
                    dialog->StopButton()->click();
                }
            }
        });
        const double start = chart.displayStart();
        view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(stopClicks, 1);
        QCOMPARE(chart.displayStart(), start);
        const std::int64_t stoppedAt = kernelTraceAnalysis().lastAnalysedCycle();
        QVERIFY(stoppedAt > 300);
        view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QVERIFY(chart.displayStart() > start);
        QVERIFY(kernelTraceAnalysis().lastAnalysedCycle() > stoppedAt);
        QCOMPARE(stopClicks, 1);
        view->viewport()->repaint();
        grab(frame, "kn-trace-script-scrolled.png");
        // The later passes met no misuse: the first pass's box is still the only one.
        QCOMPARE(desktop_.messageCount(), std::size_t(1));
    }
};

int runKernelTraceEndToEndTests(int argc, char** argv) {
    KernelTraceEndToEnd tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::rtos::test

#include "kernel_trace_end_to_end_test.moc"
