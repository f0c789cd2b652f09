// The kernel trace window's trace events over the desktop: with the trace
// double as core, the library binds the double's trace names and the real
// core's others, and what opening programs and closing gives back is seen
// through the core's own calls; with the real core, whose trace-event
// calls are not supported, the window still opens, the user's stop and
// continue setting comes back and a stop reads nothing without a box.
#include "addins/rtos/api/rtoswin.h"
#include "addins/rtos/kntrace/kernel_trace_analysis.h"
#include "addins/rtos/kntrace/kernel_trace_core.h"
#include "addins/rtos/library/rtos_library.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "kernel_trace_desktop.h"
#include "rtos_desktop_tests.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <array>
#include <vector>

namespace qel::rtos::test {
namespace {

using qel::test::KernelTraceDouble;
using qel::test::KernelTraceLayout;
using Event = std::array<std::uint32_t, 10>;

// The settings the user had before the window opened.
void userSettings(KernelTraceDouble& t) {
    t.stopContinue = '1';
    t.traceMode = 265;
    for (std::size_t i = 1; i < t.eventTable.size(); ++i) t.eventTable[i] = static_cast<std::int32_t>(1000 + i);
    t.condition[0] = '1';
    t.condition[1] = '2';
    t.condition[2] = '3';
    t.masks[0] = 5;
    t.masks[1] = 7;
    for (int i = 0; i < 13; ++i) t.combination.logic[i] = 50 + i;
}

void expectUserSettings(const KernelTraceDouble& t) {
    KernelTraceDouble user;
    userSettings(user);
    QCOMPARE(t.stopContinue, '1');
    QCOMPARE(t.traceMode, 265);
    QVERIFY(t.eventTable == user.eventTable);
    QCOMPARE(std::string(t.condition, 3), std::string("123"));
    QCOMPARE(t.masks[0], 5);
    QCOMPARE(t.masks[1], 7);
    for (int i = 0; i < 13; ++i) QCOMPARE(t.combination.logic[i], 50 + i);
}

// A data event as the core reads it back.
Event readEvent(char event) {
    const RtosCoreFunctions& core = rtosCore();
    Event e{};
    const int read = core.IN2_Get_ev_data(core.IN3_Get_Event_RP(), std::uint32_t(event), &e[0], &e[1], &e[2], &e[3],
                                          &e[4], &e[5], &e[6], &e[7], &e[8], &e[9]);
    if (read != 1) return Event{};
    return e;
}

QMdiSubWindow* traceFrame() { return vqbApp().GetFrameWnd("CKNTraceWnd"); }

bool openTraceWindow(KernelTraceDesktop& desktop) {
    if (!desktop.frame()->router().run(kKernelTraceWindowId)) return false;
    return traceFrame() != nullptr;
}

void closeTraceWindow() {
    QPointer<QMdiSubWindow> frame = traceFrame();
    QVERIFY(frame);
    frame->close();
    if (frame) delete frame.data();
    QCOMPARE(vqbApp().CountOpenMDIChildFrameByName("CKNTraceView"), 0);
}

}  // namespace

class KernelTraceEvents : public QObject {
    Q_OBJECT

private:
    KernelTraceDesktop desktop_;

private slots:
    void cleanup() { QCOMPARE(desktop_.stop(), 0); }

    // Binding on the double's handle finds its trace names first and the
    // real core's others: the loaded kernel, the target and the time texts.
    void theDoubleServesTheTraceAndTheCoreTheRest() {
        const std::string why = desktop_.start(DesktopCore::TraceDouble);
        if (why.find("gcc -m32") == 0) QSKIP("gcc -m32 is not usable here");
        QVERIFY2(why.empty(), why.c_str());
        KernelTraceDouble& t = desktop_.trace();
        t.cycles.resize(3);
        t.firstCycle = 7;
        const RtosCoreFunctions& core = rtosCore();
        std::int32_t first = 0, last = 0;
        QCOMPARE(core.IN2_Get_rtt_area(&first, &last), 1);
        QCOMPARE(first, 7);
        QCOMPARE(last, 9);
        std::uint32_t sysTrc = 0;
        QCOMPARE(core.LOAD_SymToVal(1, "__SYS_TRC", &sysTrc), 1);
        QCOMPARE(sysTrc, KernelTraceLayout{}.sysTrc);
        QCOMPARE(core.IN2_Get_target_type(), 1);
        char text[64] = {};
        QCOMPARE(core.IN2_Get_rtt_time_str(1000, 0, text), 1);
        QVERIFY2(std::string(text).find('"') != std::string::npos, text);
        // The calls the real core does not support answer from the arrays.
        QelTraceRecord record{};
        t.cycles[1].data = 0x1234;
        QCOMPARE(getRttData(core, 8, record), 1);
        QCOMPARE(record.data, 0x1234u);
        EventEntry entry{};
        entry[12] = 77;
        QCOMPARE(setEv(core, core.IN3_Get_Event_RP(), '2', entry), 1);
        QCOMPARE(t.eventTable[1 + 2 * 13 + 12], 77);
        QCOMPARE(IsEnableToOpenKNTraceWindow(), 1);
        QCOMPARE(desktop_.messageCount(), 0u);
    }

    void openingProgramsTheFiveEventsAndClosingGivesTheSettingsBack_data() {
        QTest::addColumn<bool>("userChangesTheCondition");
        QTest::newRow("intact") << false;
        QTest::newRow("changed by the user") << true;
    }
    void openingProgramsTheFiveEventsAndClosingGivesTheSettingsBack() {
        QFETCH(bool, userChangesTheCondition);
        const std::string why = desktop_.start(DesktopCore::TraceDouble);
        if (why.find("gcc -m32") == 0) QSKIP("gcc -m32 is not usable here");
        QVERIFY2(why.empty(), why.c_str());
        KernelTraceDouble& t = desktop_.trace();
        userSettings(t);
        QVERIFY(openTraceWindow(desktop_));

        const KernelTraceLayout l;
        const std::uint32_t tasks = l.tasks;
        QCOMPARE(readEvent('0'), (Event{l.runTsk, 0, '2', 0, 0, 0, '8', '1', '0', 0}));
        QCOMPARE(readEvent('1'), (Event{0xFFFFDC, 0xFFFFFF, '6', 0, 0, 0, '8', '0', '0', 0}));
        QCOMPARE(readEvent('2'), (Event{l.intVector, l.intVector + 0xFF, '6', 0, 0, 0, '8', '0', '0', 0}));
        QCOMPARE(readEvent('3'), (Event{l.sysTrc, 0, '2', 0, 0, 0, '8', '1', '1', 0}));
        QCOMPARE(readEvent('4'), (Event{l.tcbStat, l.tcbStat + tasks - 1, '6', 0, 0, 0, '8', '1', '0', 0}));
        char a = 0, b = 0, c = 0;
        std::int32_t d = 0, e = 0;
        QCOMPARE(rtosCore().IN2_Get_rtt_write_condition(&a, &b, &c, &d, &e), 1);
        QCOMPARE(std::string({a, b, c}), std::string("011"));
        QCOMPARE(d, 31);
        QCOMPARE(t.stopContinue, '0');
        QCOMPARE(t.traceMode, 268);
        QCOMPARE(t.logicBlock, 6);
        QCOMPARE(t.logic[0], std::int32_t('2'));

        if (userChangesTheCondition)
            QCOMPARE(rtosCore().IN2_Set_rtt_write_condition('0', '1', '1', 3, 0), 1);
        closeTraceWindow();
        if (userChangesTheCondition) {
            // Left as the user left it: nothing given back.
            QCOMPARE(t.masks[0], 3);
            QCOMPARE(t.stopContinue, '0');
            QCOMPARE(readEvent('3')[0], l.sysTrc);
        } else {
            expectUserSettings(t);
        }
        QCOMPARE(desktop_.messageCount(), 0u);
    }

    // Without __SYS_TRC programming stops after the vector events and the
    // user's settings are given back at once.
    void withoutTheServiceCallWordTheSettingsReturn() {
        qel::test::KernelTraceImageOptions image;
        image.omitted = {"__SYS_TRC"};
        const std::string why = desktop_.start(DesktopCore::TraceDouble, image);
        if (why.find("gcc -m32") == 0) QSKIP("gcc -m32 is not usable here");
        QVERIFY2(why.empty(), why.c_str());
        KernelTraceDouble& t = desktop_.trace();
        userSettings(t);
        QVERIFY(openTraceWindow(desktop_));
        const std::vector<std::string> programmed(t.calls.begin(), t.calls.begin() + std::min<std::size_t>(5, t.calls.size()));
        QCOMPARE(programmed, (std::vector<std::string>{"Rm", "rp_mode", "ev_data 0", "ev_data 1", "ev_data 2"}));
        QCOMPARE(std::count(t.calls.begin(), t.calls.end(), std::string("ev_data 3")), 0);
        expectUserSettings(t);
        closeTraceWindow();
        expectUserSettings(t);
        QCOMPARE(desktop_.messageCount(), 0u);
    }

    // The real core does not support the trace-event calls: programming
    // fails, the restore stops at the first event, a stop finds the events
    // not in force and reads nothing, and nothing is shown.
    void theRealCoreOpensTheWindowAndAStopReadsNothing() {
        const std::string why = desktop_.start(DesktopCore::Real);
        if (why.find("gcc -m32") == 0) QSKIP("gcc -m32 is not usable here");
        QVERIFY2(why.empty(), why.c_str());
        const RtosCoreFunctions& core = rtosCore();
        QCOMPARE(core.IN2_Set_Rm('1'), 1);
        QVERIFY(openTraceWindow(desktop_));
        char rm = 0;
        QCOMPARE(core.IN2_Get_Rm(&rm), 1);
        QCOMPARE(rm, '1');

        host::coreFunctions().EVT_Happen(1002);
        QCOMPARE(kernelTraceAnalysis().IsKernelTraceAnalysed(), 0);
        QVERIFY2(desktop_.messageCount() == 0, desktop_.messages().c_str());
        QVERIFY(!QApplication::activeModalWidget());
        closeTraceWindow();
        QCOMPARE(core.IN2_Get_Rm(&rm), 1);
        QCOMPARE(rm, '1');
        QVERIFY2(desktop_.messageCount() == 0, desktop_.messages().c_str());
    }
};

int runKernelTraceEventsTests(int argc, char** argv) {
    KernelTraceEvents tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::rtos::test

#include "kernel_trace_events_test.moc"
