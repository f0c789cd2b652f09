// The task trace and task analysis windows in the desktop over the built
// libraries: with the trace double as core, the running-task writes of the
// kernel image's __RUNtsk read at a stop and the tasks named by the entry
// table the start-up downloaded, through %TaskID and the real evaluator;
// with the real core library the window opens and stays empty.
#include "addins/rtos/api/rtoswin.h"
#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/window_kinds.h"
#include "addins/rtos/tasktrace/cos_analyze_view.h"
#include "addins/rtos/tasktrace/cos_trace_view.h"
#include "addins/rtos/tasktrace/rtos_information.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/profile/profile_functions.h"
#include "kernel_trace_desktop.h"
#include "rtos_desktop_tests.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace qel::rtos::test {

using qel::test::ByteLane;
using qel::test::KernelCycles;
using qel::test::KernelTraceLayout;

class TaskTraceDesktop : public QObject {
    Q_OBJECT

private:
    KernelTraceDesktop desktop_;

    static void storeDefaults() {
        AfxWriteProfileString(kRtosInfoSection, kPidAddressKey, kDefaultPidAddress, nullptr);
        AfxWriteProfileString(kRtosInfoSection, kPidSizeKey, "1B", nullptr);
        AfxWriteProfileString(kRtosInfoSection, kTaskEntryKey, kDefaultTaskEntry, nullptr);
    }
    template <typename View>
    View* openView(std::int32_t (*create)(std::int32_t), std::int32_t id) {
        if (create(id) != 1) return nullptr;
        QApplication::processEvents();
        return desktop_.frame() ? desktop_.frame()->findChild<View*>() : nullptr;
    }
    static CVqbCoreWnd* frameOf(QWidget* view) {
        for (QWidget* w = view; w; w = w->parentWidget())
            if (auto* frame = qobject_cast<CVqbCoreWnd*>(w)) return frame;
        return nullptr;
    }
    static void stopped() { vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002); }

private slots:
    // The windows stay open: at the end the host frees the core before the
    // main window's children go, and they call nothing in it then.
    void cleanup() { QCOMPARE(desktop_.stop(), 0); }

    void theWritesOfRunTskBecomeNamedTasks() {
        const std::string why = desktop_.start(DesktopCore::TraceDouble);
        if (why.find("gcc -m32") == 0) QSKIP("gcc -m32 is not usable here");
        QVERIFY2(why.empty(), why.c_str());
        storeDefaults();
        QCOMPARE(IsEnableToOpenOSTraceWindow(), 1);
        auto* trace = openView<COSTraceView>(CreateOSTraceWindow, kTaskTraceWindowId);
        QVERIFY(trace);
        // The trace keeps only the writes of the byte at __RUNtsk.
        qel::test::KernelTraceDouble& t = desktop_.trace();
        QCOMPARE(static_cast<std::uint32_t>(t.eventTable[1]), KernelTraceLayout{}.runTsk);
        QCOMPARE(t.eventTable[1 + 8], static_cast<std::int32_t>('0'));  // a byte
        // Writes as the bus records them: the odd address's byte on its lane.
        t.cycles = KernelCycles()
                       .at(1000)
                       .step(500)
                       .runTask(1)
                       .runTask(1)
                       .runTask(2)
                       .runTask(3, ByteLane::Bus)
                       .runTask(2)
                       .runTask(1)
                       .records();
        stopped();
        TaskTraceViewModel& model = trace->Model();
        QVERIFY(model.Ready());
        QCOMPARE(model.RowCount(), std::size_t{4});
        QCOMPARE(model.RowTexts(0)[1], std::string("(task_1)"));
        QCOMPARE(model.RowTexts(1)[1], std::string("(task_2)"));
        QCOMPARE(model.RowTexts(2)[1], std::string("(task_3)"));
        QCOMPARE(model.RowTexts(3)[1], std::string("Unknown"));
        QCOMPARE(taskTrace().data().eventCount(), std::size_t{5});
        trace->viewport()->repaint();
        QCOMPARE(trace->TipAreas().areas().size(), std::size_t{5});

        // Task 2 ran 500 and 500 cycles between the marks (1000 to 3500).
        auto* analysis = openView<COSAnalyzeView>(CreateOSAnalyzeWindow, kTaskAnalysisWindowId);
        QVERIFY(analysis);
        const TaskRunStats* two = taskTrace().data().FindStats(kTaskContextKind, 2);
        QVERIFY(two);
        QCOMPARE(two->count, 2u);
        QCOMPARE(two->total, 1000.0);
        QCOMPARE(analysis->Model().RowAt(1).cells[2], std::string("     2"));
        QCOMPARE(desktop_.messageCount(), std::size_t{0});
        // The kernel trace windows are not offered while these are open.
        QCOMPARE(IsEnableToOpenKNTraceWindow(), 0);
    }

    // A closed window leaves the document: opened again it comes whole (a new
    // frame with its view and tool bar), its close closes it, and the trace
    // kinds it excludes are offered again once it is gone.
    void eachWindowKindClosesAndReopensWhole() {
        const std::string why = desktop_.start(DesktopCore::TraceDouble);
        if (why.find("gcc -m32") == 0) QSKIP("gcc -m32 is not usable here");
        QVERIFY2(why.empty(), why.c_str());
        storeDefaults();
        // The definition file lists the trace kinds only.
        QCOMPARE(InitializeMDIChildFrame(), 1);
        QCOMPARE(InitializeKNTskPauseWindow(), 1);
        struct Kind {
            RtosWindowKind kind;
            std::int32_t (*create)(std::int32_t);
            std::int32_t id;
            std::int32_t (*othersOffered)();
        };
        const Kind kinds[] = {
            {RtosWindowKind::KernelState, CreateMDIChildFrame, 41902, nullptr},
            {RtosWindowKind::KernelTrace, CreateKNTraceWindow, kKernelTraceWindowId, IsEnableToOpenOSTraceWindow},
            {RtosWindowKind::KernelAnalysis, CreateKNAnalyzeWindow, kKernelAnalysisWindowId, IsEnableToOpenOSTraceWindow},
            {RtosWindowKind::TaskPause, CreateKNTskPauseWindow, 41905, nullptr},
            {RtosWindowKind::TaskTrace, CreateOSTraceWindow, kTaskTraceWindowId, IsEnableToOpenKNTraceWindow},
            {RtosWindowKind::TaskAnalysis, CreateOSAnalyzeWindow, kTaskAnalysisWindowId, IsEnableToOpenKNAnalyzeWindow},
        };
        for (const Kind& k : kinds) {
            const char* viewClass = kindInfo(k.kind).viewClass;
            QPointer<QWidget> previous;
            for (int round = 0; round < 3; ++round) {
                const QByteArray what = QByteArray(viewClass) + " round " + QByteArray::number(round);
                QVERIFY2(k.create(k.id) == 1, what.constData());
                QApplication::processEvents();
                QCOMPARE(vqbApp().CountOpenMDIChildFrameByName(viewClass), 1);
                QWidget* view = nullptr;
                QVERIFY2(vqbApp().QueryOpenWindow(viewClass, 0, &view) == 1 && view, what.constData());
                QVERIFY2(view != previous.data(), "a new view, not the closed one brought forward");
                auto* frame = frameOf(view);
                QVERIFY2(frame, what.constData());
                QVERIFY(frame->View() == view || frame->View()->isAncestorOf(view));
                QVERIFY2(frame->ToolBar() || !frame->HasToolBar(), what.constData());
                if (k.othersOffered) QCOMPARE(k.othersOffered(), 0);
                if (round == 2) break;
                previous = view;
                QPointer<QMdiSubWindow> closing = frame;
                QVERIFY2(frame->close(), what.constData());
                QVERIFY2(vqbApp().CountOpenMDIChildFrameByName(viewClass) == 0, "out of the document at the close");
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QApplication::processEvents();
                QVERIFY2(!closing, "the frame goes when it closes");
                QCOMPARE(vqbApp().CountOpenMDIChildFrameByName(viewClass), 0);
                if (k.othersOffered) QCOMPARE(k.othersOffered(), 1);
            }
            // The last round's window goes before the next kind, which the
            // trace kinds would refuse otherwise.
            QWidget* view = nullptr;
            QVERIFY(vqbApp().QueryOpenWindow(viewClass, 0, &view) == 1 && view);
            CVqbCoreWnd* frame = frameOf(view);
            QVERIFY(frame && frame->close());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void withTheRealCoreTheWindowStaysEmpty() {
        const std::string why = desktop_.start(DesktopCore::Real);
        if (why.find("gcc -m32") == 0) QSKIP("gcc -m32 is not usable here");
        QVERIFY2(why.empty(), why.c_str());
        storeDefaults();
        auto* trace = openView<COSTraceView>(CreateOSTraceWindow, kTaskTraceWindowId);
        QVERIFY(trace);
        stopped();
        QVERIFY(!trace->Model().Ready());
        trace->viewport()->repaint();
        QVERIFY(trace->TipAreas().areas().empty());
    }
};

int runTaskTraceDesktopTests(int argc, char** argv) {
    TaskTraceDesktop tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::rtos::test

#include "task_trace_desktop_test.moc"
