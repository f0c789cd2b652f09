// The kernel trace analysis over a core of arrays: cycles of each class
// turned into context switches, task states and service calls; the head
// read and the passes after it; the trace events programmed, checked and
// given back.
#include "addins/rtos/kntrace/kernel_trace_analysis.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"
#include "tests/addins/rtos/kernel_trace_reading_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qel::rtos::test {
namespace {

// Runs the analysis against the shared fake core and keeps whatever it reports to its host, so a
// test can check hints, message boxes and core errors after a read.
class KernelTraceTest : public KernelTraceReadingTest {
protected:
    // The core is one static object that outlives each test, so it is reset before the kernel is
    // installed; otherwise symbols, cycles and settings of the previous test would leak in. The
    // host is bound last, when there is a kernel to look up.
    void SetUp() override {
        resetFakeTraceCore();
        fakeTraceCore().installKernel();
        KernelTraceHost host;
        host.notify = [this](const void*, int hint) { hints_.push_back(hint); };
        host.showMessages = [this](const std::vector<std::string>& m) { boxes_.push_back(m); };
        host.showCoreError = [this] { ++coreErrors_; };
        bind(host);
    }

    // Writes each context as kind/id, in the order the analysis lists them: kind 21 is an
    // interrupt, 20 a task and 22 the unknown context.
    std::string contexts() const {
        std::string text;
        for (const TraceContext& c : analysis_.analysis().contexts())
            text += (text.empty() ? "" : " ") + std::to_string(c.kind) + "/" + std::to_string(c.id);
        return text;
    }

    std::vector<int> hints_;
    // One element for each box shown, holding the messages of that box, so one box with two
    // messages differs from two boxes.
    std::vector<std::vector<std::string>> boxes_;
    int coreErrors_ = 0;
};

struct CycleCase {
    const char* name;
    std::vector<QelTraceRecord> cycles;
    // The expected text in the form of itemsText: "30>21/63" is a switch of type 30 to interrupt
    // 63, "S2=0" is task 2 entering state 0, and "C1:18" is the first service call with its one
    // code word.
    const char* items;
};

// A kernel-managed interrupt (with its __INTOS_ symbol) is 20; 10 and 11
// are not managed by the kernel.
std::vector<CycleCase> cycleCases() {
    // A vector is fetched as two words, and only the read at offset 2 counts as entry: 0xFFFFFE is
    // 0xFFFFDC + 4 * 8 + 2, so it enters vector 108. A running-task write inside a call takes
    // effect only when the zero byte ends that call, which is why "31>20/3" follows "C1:26". A
    // call takes at most nine code words, or four once a task state was written during it; after
    // that the context is unknown.
    return {
        {"lower_half_word_read_is_skipped", {vectorRead(kIntVector + 4 * 63, 1), enterVector(63, 2)}, "30>21/63"},
        {"fixed_slot_read_is_skipped_its_upper_half_enters_108",
         {vectorRead(0xFFFFE0, 1), vectorRead(0xFFFFFE, 2)},
         "30>21/108"},
        {"vector_60_writes_five_no_code_words", {enterVector(60, 1)}, "30>21/60 C1:257,257,257,257,257"},
        {"dispatch_during_a_call_waits_for_its_return",
         {enterVector(63, 1), wordWrite(kSysTrc, 0x1A, 2), byteWrite(kRunTsk, 3, 3), byteWrite(kSysTrc, 0, 4)},
         "30>21/63 C1:26 31>20/3"},
        {"idle_starts_at_once_and_ends_with_the_next_end_of_call",
         {byteWrite(kRunTsk, 0, 1), byteWrite(kRunTsk, 4, 2), byteWrite(kSysTrc, 0, 3)},
         "32>20/0 33>20/4"},
        {"return_with_nothing_stacked_goes_to_the_unknown_context", {byteWrite(kSysTrc, 0, 1)}, "31>22/0"},
        {"two_non_kernel_interrupts_end_in_one_return_before_the_word",
         {enterVector(63, 1), enterVector(10, 2), enterVector(11, 3), wordWrite(kSysTrc, 0x12, 4)},
         "30>21/63 30>21/10 30>21/11 31>21/63 C1:18"},
        {"a_second_status_write_closes_the_first",
         {byteWrite(kTcbStat + 1, 2, 1), byteWrite(kTcbStat + 1, 0, 5)},
         "S2=2 S2=0"},
        {"the_ninth_word_ends_the_call_and_a_tenth_has_no_owner",
         {enterVector(63, 1), wordWrite(kSysTrc, 1, 2), wordWrite(kSysTrc, 2, 2), wordWrite(kSysTrc, 3, 2),
          wordWrite(kSysTrc, 4, 2), wordWrite(kSysTrc, 5, 2), wordWrite(kSysTrc, 6, 2), wordWrite(kSysTrc, 7, 2),
          wordWrite(kSysTrc, 8, 2), wordWrite(kSysTrc, 9, 2), wordWrite(kSysTrc, 10, 2)},
         "30>21/63 C1:1,2,3,4,5,6,7,8,9 31>22/0"},
        {"the_fourth_word_after_a_status_write_ends_the_call",
         {enterVector(63, 1), byteWrite(kTcbStat, 0, 2), wordWrite(kSysTrc, 1, 3), wordWrite(kSysTrc, 2, 4),
          wordWrite(kSysTrc, 3, 5), wordWrite(kSysTrc, 4, 6)},
         "30>21/63 S1=0 C1:1,2,3,4 31>22/0"},
    };
}

TEST_F(KernelTraceTest, CyclesOfEachClassMakeTheirItems) {
    fakeTraceCore().symbols["__INTOS_20"] = 0x1234;
    for (const CycleCase& c : cycleCases()) {
        SCOPED_TRACE(c.name);
        // Each case numbers its service calls from C1 again, so a read has to start from an empty
        // analysis and not add to the last one.
        ASSERT_EQ(read(c.cycles), 1);
        EXPECT_EQ(items(), c.items);
    }
}

// Cycles the trace should not have kept, or a word no service call owns,
// throw the analysis away.
TEST_F(KernelTraceTest, ACycleOfNoClassDiscardsTheAnalysis) {
    // Both variants are a valid state write with one status bit added, so that bit alone must
    // cause the rejection.
    QelTraceRecord ignored = byteWrite(kTcbStat, 0, 2);
    ignored.status |= 0x0100;
    QelTraceRecord rejected = byteWrite(kTcbStat, 0, 2);
    rejected.status |= 0x0002;
    // Each list begins with a cycle that is fine by itself, so the empty result shows that items
    // already made are dropped too. The last list fails because vector 20 is managed by the kernel
    // here and opens no service call that could own the word.
    const std::vector<std::vector<QelTraceRecord>> cases = {
        {byteWrite(kRunTsk, 1, 1), wordWrite(0x5000, 1, 2)},
        {byteWrite(kRunTsk, 1, 1), ignored},
        {byteWrite(kRunTsk, 1, 1), rejected},
        {enterVector(20, 1), wordWrite(kSysTrc, 1, 2)},
    };
    fakeTraceCore().symbols["__INTOS_20"] = 0x1234;
    for (const auto& cycles : cases) {
        EXPECT_EQ(read(cycles), 0);
        EXPECT_EQ(analysis_.IsKernelTraceAnalysed(), 0);
        EXPECT_EQ(items(), "");
        // The unknown context remains even in an empty analysis.
        EXPECT_EQ(contexts(), "22/0");
    }
}

// Three calls are made from inside interrupt 20. Number 62 is allowed there, while 63 and 57 are
// not, so one box with two messages is expected, in the order of the calls.
TEST_F(KernelTraceTest, ACallFromAnInterruptThatOnlyTasksMayIssueIsShownOnceAfterThePass) {
    fakeTraceCore().symbols["__INTOS_20"] = 0x1234;
    ASSERT_EQ(read({enterVector(20, 1), enterVector(62, 2), byteWrite(kSysTrc, 0, 3), enterVector(63, 4),
                    byteWrite(kSysTrc, 0, 5), enterVector(57, 6)}),
              1);
    ASSERT_EQ(boxes_.size(), 1u);
    ASSERT_EQ(boxes_[0].size(), 2u);
    const std::string& first = boxes_[0][0];
    // Searching backwards from position 0 tests for a prefix, which leaves the time after "begin :
    // " open. The address is the fake's vector 20: 0x10000 + 0x10 * 20 = 0x10140.
    EXPECT_EQ(first.rfind("Interrupt handler issued a system call that can be issued from only tasks\n"
                          "Interrupt handler : VEC = 20, 010140, (--------)\n"
                          "System call : Interrupt No. = 63\nbegin : ",
                          0),
              0u)
        << first;
    EXPECT_NE(boxes_[0][1].find("Interrupt No. = 57"), std::string::npos);
    // Such a call is only reported; the analysis itself stands.
    EXPECT_EQ(analysis_.IsKernelTraceAnalysed(), 1);
}

// The cycles meet interrupt 63 before 20, and task 5 before tasks 0 and 2, so the expected order
// can only come from sorting by number within each kind.
TEST_F(KernelTraceTest, ContextsMetAreListedInterruptsThenTasksThenUnknown) {
    fakeTraceCore().symbols["__INTOS_20"] = 0x1234;
    ASSERT_EQ(read({byteWrite(kTcbStat + 4, 0, 1), enterVector(63, 2), byteWrite(kRunTsk, 0, 3), enterVector(20, 4),
                    enterVector(101, 5), byteWrite(kTcbStat + 1, 0, 6)}),
              1);
    EXPECT_EQ(contexts(), "21/20 21/63 21/101 20/0 20/2 20/5 22/0");
}

TEST_F(KernelTraceTest, TheHeadIsTheFirst301CyclesAndPassesGoOnUpToATime) {
    std::vector<QelTraceRecord> cycles;
    // Each write makes exactly one state item, so item counts equal cycle counts, and cycle i has
    // time 10 * i.
    for (int i = 0; i < 1000; ++i) cycles.push_back(byteWrite(kTcbStat + (i % 3), i % 2, 10.0 * i));
    fakeTraceCore().firstCycle = 50;
    ASSERT_EQ(read(cycles), 1);
    // Cycle numbers start at 50 here, so the 301 cycles of the head are 50 to 350, and the last of
    // them has time 3000.
    EXPECT_EQ(analysis_.lastAnalysedCycle(), 350);
    EXPECT_EQ(analysis_.analysis().items().size(), 301u);
    double first = 0, last = 0, analysed = 0;
    ASSERT_EQ(analysis_.GetKernelTraceTimes(first, last, analysed), 1);
    EXPECT_EQ(first, 0.0);
    EXPECT_EQ(last, 9990.0);
    EXPECT_EQ(analysed, 3000.0);
    EXPECT_EQ(hints_.back(), kKernelTraceChanged);

    // Time 2000 lies within the head, so the call succeeds without reading one more cycle from the
    // core.
    const int reads = fakeTraceCore().cycleReads;
    EXPECT_EQ(analysis_.AnalyseKernelTraceUpTo(nullptr, 2000.0), 1);
    EXPECT_EQ(fakeTraceCore().cycleReads, reads);

    EXPECT_EQ(analysis_.AnalyseKernelTraceUpTo(nullptr, 5005.0), 1);
    // Cycle 550 has time 5000 and cycle 551 has 5010, so 5005 ends the pass between them.
    EXPECT_EQ(analysis_.lastAnalysedCycle(), 550);

    // The stop button, pressed at the fifth cycle: what was analysed stays.
    int polls = 0;
    KernelTraceHost host;
    // The poll is true just once, on the fifth call. The count goes on in the next pass, which
    // therefore runs to the end of the trace.
    host.openStopDialog = [&](const void*) { return std::function<bool()>([&] { return ++polls == 5; }); };
    analysis_.setHost(host);
    EXPECT_EQ(analysis_.AnalyseKernelTraceUpTo(nullptr, 1e9), 0);
    // The cycle at which the stop is seen still counts: five more after 550. The next pass resumes
    // behind it, and the 1000 items at the end show that none was lost or analysed twice.
    EXPECT_EQ(analysis_.lastAnalysedCycle(), 555);
    EXPECT_EQ(analysis_.IsKernelTraceAnalysed(), 1);
    EXPECT_EQ(analysis_.AnalyseKernelTraceUpTo(nullptr, 1e9), 1);
    EXPECT_EQ(analysis_.lastAnalysedCycle(), 1049);
    EXPECT_EQ(analysis_.analysis().items().size(), 1000u);
}

// Both failures leave the read at 0 without a core error being shown. The trace must be switched
// on again before the symbol is removed, or the second read would fail for the first reason.
TEST_F(KernelTraceTest, NoTraceOrAMissingSymbolLeavesNothingAnalysed) {
    fakeTraceCore().noTrace = true;
    EXPECT_EQ(read({}), 0);
    fakeTraceCore().noTrace = false;
    fakeTraceCore().symbols.erase("__D_TCB_ENT");
    EXPECT_EQ(read({byteWrite(kTcbStat, 0, 1)}), 0);
    EXPECT_EQ(analysis_.IsKernelTraceAnalysed(), 0);
    EXPECT_EQ(coreErrors_, 0);
}

TEST_F(KernelTraceTest, ProgrammedEventsReadBackAndTheUsersSettingsReturnWhileIntact) {
    FakeTraceCore& core = fakeTraceCore();
    core.eventTable[1] = 77;  // a word of the user's event '0'
    TraceSettings& s = analysis_.settings();
    ASSERT_EQ(s.SaveTraceSettings(), 1);
    ASSERT_EQ(s.ProgramKernelTraceEvents(), 1);
    EXPECT_EQ(core.rm, '0');
    EXPECT_EQ(core.rpMode, 268);
    // Skips the word in front of the table; each event then takes 13 words, of which the first ten
    // are compared.
    const std::int32_t* e = core.eventTable.data() + 1;
    // The events follow the memory layout: nine fixed vectors of four bytes fill 0xFFFFDC to
    // 0xFFFFFF, 64 vectors fill 0x100 bytes, and five tasks have one state byte each. Events for a
    // single address have 0 as their second address.
    const std::vector<std::vector<std::int32_t>> expected = {
        {kRunTsk, 0, '2', 0, 0, 0, '8', '1', '0', 0},
        {0xFFFFDC, 0xFFFFFF, '6', 0, 0, 0, '8', '0', '0', 0},
        {kIntVector, kIntVector + 0xFF, '6', 0, 0, 0, '8', '0', '0', 0},
        {kSysTrc, 0, '2', 0, 0, 0, '8', '1', '1', 0},
        {kTcbStat, kTcbStat + 4, '6', 0, 0, 0, '8', '1', '0', 0},
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::vector<std::int32_t>(e + 13 * i, e + 13 * i + 10), expected[i]) << i;
    // The five low bits, one for each event programmed.
    EXPECT_EQ(core.masks[0], 31);
    EXPECT_EQ(core.logicBlock, 6);
    EXPECT_EQ(core.logic[0], '2');
    EXPECT_EQ(s.KernelTraceEventsIntact(), 1);

    ASSERT_EQ(s.RestoreTraceSettings(), 1);
    EXPECT_EQ(core.rm, '1');
    EXPECT_EQ(core.rpMode, 265);
    EXPECT_EQ(core.eventTable[1], 77);
    EXPECT_EQ(core.masks[0], 5);
    EXPECT_EQ(core.condition[1], '2');

    // The user changes the write condition while the view is open.
    ASSERT_EQ(s.ProgramKernelTraceEvents(), 1);
    // One changed setting is enough for the events to count as no longer intact.
    core.masks[0] = 3;
    EXPECT_EQ(s.KernelTraceEventsIntact(), 0);
}

// A task count the entry table cannot hold: the status event and the
// analysis both follow the first 255 tasks, so the trace keeps no status
// write that would throw the analysis away.
TEST_F(KernelTraceTest, TheStatusEventAndTheAnalysisShareOneTaskCount) {
    for (const std::uint32_t tasks : {5u, 255u, 256u, 300u}) {
        SCOPED_TRACE(tasks);
        resetFakeTraceCore();
        fakeTraceCore().installKernel(tasks);
        // Up to 255 the count is used as it is; 256 and 300 both end at task 255.
        const std::uint32_t last = std::min(tasks, 255u);
        TraceSettings& s = analysis_.settings();
        ASSERT_EQ(s.SaveTraceSettings(), 1);
        ASSERT_EQ(s.ProgramKernelTraceEvents(), 1);
        // The entry of event '4', the fifth one, behind the leading word.
        const std::int32_t* status = fakeTraceCore().eventTable.data() + 1 + 13 * 4;
        EXPECT_EQ(status[0], std::int32_t(kTcbStat));
        EXPECT_EQ(status[1], std::int32_t(kTcbStat + last - 1));
        ASSERT_EQ(s.RestoreTraceSettings(), 1);
        // Writes the first and the last state byte the event covers, so a smaller limit in the
        // analysis would reject the second write and fail the read.
        ASSERT_EQ(read({byteWrite(kTcbStat, 2, 1), byteWrite(kTcbStat + last - 1, 4, 2)}), 1);
        EXPECT_EQ(items(), "S1=2 S" + std::to_string(last) + "=4");
    }
}

TEST_F(KernelTraceTest, WithoutTheServiceCallWordProgrammingStopsAfterTheVectorEvents) {
    FakeTraceCore& core = fakeTraceCore();
    core.symbols.erase("__SYS_TRC");
    TraceSettings& s = analysis_.settings();
    ASSERT_EQ(s.SaveTraceSettings(), 1);
    EXPECT_EQ(s.ProgramKernelTraceEvents(), 0);
    // The fake logs setters but not getters, so saving leaves nothing in this list. It ends with
    // event '2' because event '3' needs the missing address.
    EXPECT_EQ(core.calls, (std::vector<std::string>{"Rm", "rp_mode", "ev_data 0", "ev_data 1", "ev_data 2"}));
    EXPECT_EQ(s.KernelTraceEventsIntact(), 0);
    // Restoring must also work after programming that stopped halfway, because mode and events
    // have been changed by then.
    ASSERT_EQ(s.RestoreTraceSettings(), 1);
    EXPECT_EQ(core.rm, '1');
    EXPECT_EQ(core.rpMode, 265);
    EXPECT_EQ(core.eventTable[1], 0);
}

}  // namespace
}  // namespace qel::rtos::test
