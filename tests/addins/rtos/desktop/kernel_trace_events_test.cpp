// The kernel trace over the desktop: with the trace double as core, the
// library binds the double's trace names and the real core's others.
#include "addins/rtos/api/rtoswin.h"
#include "addins/rtos/kntrace/kernel_trace_core.h"
#include "addins/rtos/library/rtos_library.h"
#include "kernel_trace_desktop.h"
#include "rtos_desktop_tests.h"

#include <QtTest>

namespace qel::rtos::test {
namespace {

using qel::test::KernelTraceDouble;
using qel::test::KernelTraceLayout;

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
};

int runKernelTraceEventsTests(int argc, char** argv) {
    KernelTraceEvents tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::rtos::test

#include "kernel_trace_events_test.moc"
