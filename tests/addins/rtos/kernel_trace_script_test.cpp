// The kernel script and its image: the cycles a list of kernel events
// leaves, read by the kernel trace analysis over a core of arrays, and the
// image's symbols, vector slots and handler labels read back through the
// real core from qelvarsim.
#include "addins/rtos/kntrace/kernel_cycle_classes.h"
#include "addins/rtos/kntrace/kernel_symbols.h"
#include "addins/rtos/kntrace/kernel_trace_analysis.h"
#include "addins/rtos/kntrace/service_call_table.h"
#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "rtos_fixture.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"
#include "tests/addins/rtos/kernel_trace_reading_fixture.h"
#include "tests/support/kernel_image/kernel_trace_script.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::rtos::test {
namespace {

using qel::test::ByteLane;
using qel::test::KernelCycles;
using qel::test::KernelScript;
using qel::test::KernelTraceLayout;
using qel::test::ServiceCall;
using qel::test::vectorHandler;

// The fake core holds the layout's kernel: its symbols and the handlers
// and task entries the image would hold.
void installLayout(const KernelTraceLayout& l) {
    FakeTraceCore& core = fakeTraceCore();
    core.symbols = {{"__RUNtsk", l.runTsk},     {"__SYS_TRC", l.sysTrc},         {"__TCB_stat", l.tcbStat},
                    {"__NUM_TSK", l.tasks},     {"__INT_VECTOR", l.intVector},   {"__D_TCB_ENT", l.tcbEntries},
                    {"__INTOS_20", 1}};
    for (std::uint32_t n = 0; n < 64; ++n) core.words[l.intVector + 4 * n] = vectorHandler(n);
    for (std::uint32_t k = 0; k < 9; ++k) core.words[0xFFFFDC + 4 * k] = vectorHandler(100 + k);
    for (std::uint32_t id = 1; id <= l.tasks; ++id) core.words[l.tcbEntries + 4 * (id - 1)] = qel::test::taskEntry(id);
}

class KernelScriptTest : public KernelTraceReadingTest {
protected:
    void SetUp() override {
        resetFakeTraceCore();
        installLayout(KernelTraceLayout{});
        KernelTraceHost host;
        host.showMessages = [this](const std::vector<std::string>& m) { boxes_.insert(boxes_.end(), m.begin(), m.end()); };
        bind(host);
    }

    std::vector<std::string> boxes_;
};

// Every kind of event the script knows, each with the items it must give.
TEST_F(KernelScriptTest, EachEventLeavesTheCyclesOfItsItems) {
    struct Case {
        const char* name;
        std::function<void(KernelScript&)> events;
        const char* items;
    };
    const std::vector<Case> cases = {
        {"a call that blocks and dispatches",
         [](KernelScript& s) {
             s.call({.vector = 63, .code = 0x1A, .inputs = {0, 0, 0, 2}, .states = {{1, 18}}, .dispatch = 2,
                     .returns = false});
         },
         "30>21/63 C1:26,0,0,0,2 S1=18 31>20/2"},
        {"a call that returns its error and outputs",
         [](KernelScript& s) {
             s.call({.vector = 63, .code = 0x1E, .inputs = {0, 0, 0, 1}, .error = 0xFFE7, .outputs = {0, 0x5000}});
         },
         "30>21/63 C1:30,0,0,0,1,65511,0,20480,0 31>22/0"},
        {"a status change inside a returning call",
         [](KernelScript& s) { s.call({.vector = 62, .code = 0x32, .inputs = {0, 0, 0, 3}, .states = {{3, 0}}}); },
         "30>21/62 C1:50,0,0,0,3,0,0,0,0 S3=0 31>22/0"},
        {"calls through 58-61 write no code",
         [](KernelScript& s) {
             s.call({.vector = 60});
             s.call({.vector = 59, .returns = false});
         },
         "30>21/60 C1:257,257,257,257,257,0,0,0,0 31>22/0 30>21/59 C2:257,257,257,257,257 31>22/0"},
        {"nested interrupts the kernel does not manage end together",
         [](KernelScript& s) {
             s.interrupt(10).interrupt(11);
             s.call({.vector = 63, .code = 0x10, .returns = false});
         },
         "30>21/10 30>21/11 31>22/0 30>21/63 C1:16,0,0,0,0 31>22/0"},
        {"a managed interrupt returns through 61 to the task it dispatches",
         [](KernelScript& s) {
             s.interrupt(20);
             s.call({.vector = 61, .dispatch = 4, .returns = false});
         },
         "30>21/20 30>21/61 C1:257,257,257,257,257 31>20/4"},
        {"idle starts at the dispatch of task 0 and ends when a task is woken",
         [](KernelScript& s) {
             s.call({.vector = 63, .code = 0x10, .states = {{2, 6}}, .dispatch = 0});
             s.wake(3);
         },
         "30>21/63 C1:16,0,0,0,0 S2=6 32>20/0 33>20/3"},
        {"a trace that starts inside a call", [](KernelScript& s) { s.tailOfCall({0, 0x40}); }, "31>22/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KernelScript script;
        c.events(script);
        ASSERT_EQ(read(script.records()), 1);
        EXPECT_EQ(items(), c.items);
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(KernelScriptTest, ACallOnlyTasksMayIssueFromAManagedInterruptIsMisuse) {
    KernelScript script;
    script.interrupt(20);
    script.call({.vector = 63, .code = 0x12, .inputs = {0, 0, 0, 1}});
    ASSERT_EQ(read(script.records()), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    // The handler's label is the core's (the fake core has none).
    EXPECT_NE(boxes_[0].find("VEC = 20, 010240, (--------)"), std::string::npos) << boxes_[0];
    EXPECT_NE(boxes_[0].find("Interrupt No. = 63"), std::string::npos) << boxes_[0];
}

// The rounds of the sample script go on past the head of 301 cycles: the
// head is analysed, the rest when asked for, every call in script order.
TEST_F(KernelScriptTest, RoundsOfTheSampleScriptGoOnPastTheHead) {
    const KernelScript script = qel::test::kernelScriptRounds(6);
    ASSERT_GT(script.records().size(), 301u);
    ASSERT_EQ(read(script.records()), 1);
    EXPECT_EQ(analysis_.lastAnalysedCycle(), 300);
    ASSERT_EQ(analysis_.AnalyseKernelTraceUpTo(nullptr, 1e12), 1);
    EXPECT_EQ(analysis_.lastAnalysedCycle(), static_cast<std::int64_t>(script.records().size()) - 1);

    std::vector<std::pair<std::uint32_t, double>> calls;
    const AnalysisItemList& list = analysis_.analysis().items();
    for (ItemPosition p = list.HeadPosition(); p;) {
        const AnalysisItem item = list.NextItem(p);
        if (item.kind == kSystemCallItem) calls.emplace_back(item.call->words[0], item.call->owningSegment->begin);
    }
    ASSERT_EQ(calls.size(), script.calls().size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, script.calls()[i].code) << i;
        EXPECT_EQ(calls[i].second, script.calls()[i].entered) << i;
    }
    // Task 1 waits, is readied by the interrupt, delays and is readied when
    // task 3 exits, every round; the first round's interrupt misuses
    // wup_tsk once.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("Interrupt No. = 63"), std::string::npos);
    const std::string all = items();
    EXPECT_EQ(all.rfind("30>21/63", 0), 0u) << all;
    EXPECT_NE(all.find("32>20/0 33>20/3"), std::string::npos) << all;
}

// Byte writes on each lane, vector reads of both halves in the table and
// the fixed area, and the times the cycles take.
TEST(KernelCyclesTest, CyclesOfEachClassCarryTheirValuesAsTheTraceDecodesThem) {
    const KernelTraceLayout l;
    KernelCycles c(l);
    c.at(0).step(0).runTask(3, ByteLane::Bus).step(5).runTask(4).taskStatus(1, 0x11).taskStatus(2, 0x22);
    c.lowerHalf(100).upperHalf(108).lowerHalf(7).upperHalf(7).sysTrcWord(0x1234).endOfCall().ignored();
    const auto& r = c.records();
    ASSERT_EQ(r.size(), 11u);
    KernelSymbols s;
    s.runTsk = l.runTsk;
    s.sysTrc = l.sysTrc;
    s.tcbStat = l.tcbStat;
    s.numTsk = l.tasks;
    s.intVector = l.intVector;
    const auto value = [&](std::size_t i) { return kernelWrite(r[i]) ? kernelWrite(r[i])->value : 0xFFFFFFFF; };
    EXPECT_TRUE(IsRunTaskWrite(s, r[0]));
    EXPECT_EQ(value(0), 3u);
    EXPECT_EQ(value(1), 4u);  // odd address: upper lane
    EXPECT_EQ(TaskStatusWriteId(s, r[2]), 1u);
    EXPECT_EQ(value(2), 0x11u);  // even address: lower lane
    EXPECT_EQ(TaskStatusWriteId(s, r[3]), 2u);
    EXPECT_EQ(value(3), 0x22u);
    EXPECT_EQ(GetVectorNumber(s, r[4]), std::nullopt);
    EXPECT_TRUE(IsVectorFetch(s, r[4]));
    EXPECT_EQ(GetVectorNumber(s, r[5]), 108u);
    EXPECT_EQ(GetVectorNumber(s, r[6]), std::nullopt);
    EXPECT_EQ(GetVectorNumber(s, r[7]), 7u);
    EXPECT_EQ(r[6].data | r[7].data << 16, vectorHandler(7));
    EXPECT_TRUE(IsSysTrcWordWrite(s, r[8]));
    EXPECT_EQ(value(8), 0x1234u);
    EXPECT_TRUE(IsSysTrcByteWrite(s, r[9]));
    EXPECT_FALSE(kernelWrite(r[10]));
    // Equal times at the start, then the step.
    EXPECT_EQ(r[0].time, 0.0);
    EXPECT_EQ(r[1].time, 0.0);
    EXPECT_EQ(r[2].time, 5.0);
    EXPECT_EQ(r[10].time, 45.0);
}

// The image the script's cycles belong to, loaded into the real core.
class KernelTraceImageTest : public RtosTargetTest {};

TEST_P(KernelTraceImageTest, SymbolsVectorSlotsAndHandlerLabelsReadBackThroughTheCore) {
    const struct {
        std::optional<std::uint32_t> far;
        std::uint32_t version;
    } cases[] = {{std::nullopt, 0x1200}, {1, 0x1201}};
    for (const auto& c : cases) {
        qel::test::KernelTraceImageOptions options;
        options.farMsgModel = c.far;
        options.knVersion = c.version;
        options.managedInterrupts = {20, 33};
        ASSERT_TRUE(loadKernel(qel::test::kernelTraceImage(options)));
        const KernelTraceLayout& l = options.layout;
        KernelSymbols s;
        ASSERT_EQ(ReadKernelSymbols(rtosCore(), s), 1);
        EXPECT_EQ(s.runTsk, l.runTsk);
        EXPECT_EQ(s.sysTrc, l.sysTrc);
        EXPECT_EQ(s.tcbStat, l.tcbStat);
        EXPECT_EQ(s.numTsk, l.tasks);
        EXPECT_EQ(s.intVector, l.intVector);
        EXPECT_EQ(s.dTcbEnt, l.tcbEntries);
        EXPECT_EQ(s.farMsgModel, c.far.value_or(0));
        EXPECT_EQ(loadedKernelVersion(), c.version);
        for (std::uint32_t n = 0; n < 64; ++n) EXPECT_EQ(s.handlers[n], vectorHandler(n)) << n;
        for (std::uint32_t k = 0; k < 9; ++k) EXPECT_EQ(s.fixedHandlers[k], vectorHandler(100 + k)) << k;
        ASSERT_EQ(s.taskEntries.size(), l.tasks);
        EXPECT_EQ(s.taskEntries[4], qel::test::taskEntry(5));
        std::uint32_t value = 0;
        EXPECT_TRUE(symbolValue(rtosCore(), "__INTOS_33", value));
        EXPECT_FALSE(symbolValue(rtosCore(), "__INTOS_21", value));
        EXPECT_EQ(FindLabelByValue(vectorHandler(20)), "vec_20");
        EXPECT_EQ(FindLabelByValue(vectorHandler(104)), "fixed_104");
        EXPECT_EQ(FindLabelByValue(vectorHandler(21)), std::nullopt);
        EXPECT_EQ(FindLabelByValue(qel::test::taskEntry(2)), "task_2");
    }
}

INSTANTIATE_TEST_SUITE_P(Links, KernelTraceImageTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
