// The rows' texts from chosen kernel states: queue texts and their cuts,
// the timer queue's sums, mailbox messages, pool maps, heap free lists and
// the alarm handlers still to run.
#include "kernel_fixture.h"

#include "addins/rtos/kernel/kernel_object_item.h"
#include "core/api/in1.h"
#include "host/frame/app/vqb_core_app.h"

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

using qel::test::KernelImage;
using qel::test::sampleKernel;
using Lines = std::vector<std::string>;

TEST(QueueTextCut, AnEntryThatDoesNotFitEndsTheTextAtTheWidth) {
    struct Case {
        std::size_t before;
        std::size_t entry;
        // False means the text has ended in the cut mark " ...", whether the entry went in partly
        // or not at all.
        bool appended;
        std::size_t length;
    };
    // Width 20: room 20 − before; room ≤ 4 cuts the text itself.
    for (const Case& c : {Case{10, 5, true, 15}, Case{10, 10, false, 20}, Case{15, 5, false, 20},
                          Case{16, 1, false, 19}, Case{18, 1, false, 19}, Case{0, 25, false, 20}}) {
        std::string text(c.before, 'x');
        // The entry must be shorter than the room, not merely equal to it: 10+10 leaves room 10
        // for ten characters and is still cut, giving 16 characters plus the mark. With room 4 or
        // less, as in 16+1 and 18+1, the text itself falls back to 15 characters plus the mark,
        // which is why those cases end at 19 and not at 20.
        EXPECT_EQ(appendCut(text, std::string(c.entry, 'e'), 20), c.appended) << c.before << "+" << c.entry;
        EXPECT_EQ(text.size(), c.length) << c.before << "+" << c.entry;
        if (!c.appended) {
            EXPECT_TRUE(text.ends_with(" ...")) << text;
        }
    }
}

// The ten characters include the parentheses. An eight-character name fills them exactly and stays
// whole, while a nine-character one keeps six letters and gets two dots, so both forms are equally
// wide.
TEST_P(KernelModelTest, TaskNamesAreCutAfterTenCharactersInQueues) {
    KernelImage image = sampleKernel();
    image.labels = {{"eightchr", 0}, {"ninechars", 1}};
    open(image);
    EXPECT_EQ(rows(kModeReadyQueue), (Lines{"  1|1(eightchr)", "  2|2(ninech..)"}));
    // The timeout queue's entries are never cut.
    image.tables["__TmrQ"] = {1, {2}};
    // Task 2 links to itself, which makes a closed queue of one entry.
    image.tables["__TCB_for"].values[1] = 2;
    // The 0x80 bit is what puts [s] behind the wait marker; the mailbox test uses it in the same
    // way with another wait state.
    image.tables["__TCB_stat"].values[1] = 0x16 | 0x80;
    open(image);
    EXPECT_EQ(rows(kModeTimeoutQueue), (Lines{"0000H|  2(ninechars)[sem][s]"}));
}

// With one label for all tasks the entries are 9, 10 or 11 characters long by the digits of the
// number. Together that is 81 + 900 + 1716 characters, plus 254 separators of two, so 3205 in all
// and well past the width of 2048.
TEST_P(KernelModelTest, LongQueuesAreCutAtTheWidthAndKeepTheirHotSpots) {
    KernelImage image = sampleKernel();
    std::vector<int> ids;
    for (int t = 1; t <= 255; ++t) ids.push_back(t);
    image.values["__NUM_TSK"] = 255;
    image.tables["__TCB_stat"] = {1, std::vector<std::uint32_t>(255, 0)};
    image.tables["__TCB_pri"] = {1, std::vector<std::uint32_t>(255, 1)};
    image.tables["__D_TCB_ENT"] = {4, std::vector<std::uint32_t>(255, qel::test::kCodeBase)};
    image.tables["__RdyQ"] = {1, {0, 0, 0}};
    qel::test::setQueue(image, "__TCB_for", image.tables["__RdyQ"].values[0], ids);
    KernelViewModel& m = open(image);
    const Lines ready = rows(kModeReadyQueue);
    // An assertion and not an expectation, because the next line indexes the first row. Every task
    // has priority 1, so the other two queue heads stay empty and give no row.
    ASSERT_EQ(ready.size(), 1u);
    const std::string queue = ready[0].substr(ready[0].find('|') + 1);
    // Both lengths are legal ends of a cut text: the full width when the entry was cut, one less
    // when at most four columns were left and the text itself had to give way.
    EXPECT_TRUE(queue.size() == 2048 || queue.size() == 2047) << queue.size();
    EXPECT_TRUE(queue.ends_with(" ...")) << queue.substr(queue.size() - 20);
    EXPECT_TRUE(queue.starts_with("1(_start), 2(_start), 3(_start)"));
    // One hot spot per entry written, the cut one included.
    m.SetMode(kModeReadyQueue);
    m.SetMetrics(8, 16);
    m.OnSize(800, 600, false);
    // The hot spots are read only after mode, cell metrics and window size have been set.
    const auto spots = m.HotSpotsShown();
    ASSERT_FALSE(spots.empty());
    EXPECT_EQ(spots[0].startColumn, 1u);
    // The first entry, "1(_start)", takes nine columns from column 1 and the separator two, so the
    // second starts at column 12.
    EXPECT_EQ(spots[1].startColumn, 1u + 9u + 2u);
    // The last hot spot is the cut entry's, at its full length.
    EXPECT_LE(spots.back().startColumn, 2048u);
    // The last hot spot has to reach past column 2044, into the columns where the cut mark stands.
    EXPECT_GT(spots.back().startColumn + spots.back().length, 2048u - 4u);
}

// Each task stores only the time it waits beyond the task before it in the queue, so a row shows a
// running sum: 0x10 for task 3, then 0x10 + 5 = 0x15 for task 5. Reversing the queue changes the
// sums though no delta changes.
TEST_P(KernelModelTest, TheTimerQueueSumsItsDeltas) {
    KernelImage image = sampleKernel();
    image.tables["__TCB_tmr_flg"] = {2, {0, 0, 0x10, 0, 0x05}};
    KernelViewModel& m = open(image);
    EXPECT_EQ(rows(kModeTimeoutQueue), (Lines{"0010H|  3(--------)[flg]", "0015H|  5(--------)[dly][s]"}));
    // The argument is an index from zero, so 4 is task 5.
    EXPECT_EQ(m.Info().remainingTime(4), 0x15u);
    // With time-out links of its own the queue follows them: 5 then 3.
    image.values["__KN_TIMEOUT"] = 1;
    // Task 5 links to 3, and 3 links back to 5, the head set below; reaching the head again is
    // what ends the queue.
    image.tables["__TCB_tmrq_for"] = {1, {0, 0, 5, 0, 3}};
    image.tables["__TCB_flg"] = {2, {0, 0, 0xA5A5, 0, 0}};
    image.tables["__TmrQ"] = {1, {5}};
    open(image);
    EXPECT_EQ(rows(kModeTimeoutQueue), (Lines{"0005H|  5(--------)[dly][s]", "0015H|  3(--------)[flg]"}));
    EXPECT_EQ(rows(kModeTask)[2], "  3|020000H|(--------)|  3|WAI(FLG-TMO)|0000H|0015H|A5A5H|TWF_ORW+TWF_CLR");
    // With flags absent the pattern table is zero-filled.
    image.values["__NUM_FLG"] = 0;
    // Without the time-out in its state the task shows dashes for the remaining time. The image
    // still holds A5A5H as its pattern, so the 0000H expected below proves that the table was not
    // read.
    image.tables["__TCB_stat"].values[2] = 0x0A;
    open(image);
    EXPECT_EQ(rows(kModeTask)[2], "  3|020000H|(--------)|  3|WAI(FLG)|0000H|-----|0000H|TWF_ORW+TWF_CLR");
}

TEST_P(KernelModelTest, MailboxesListWaitingTasksOrTheirMessages) {
    struct Case {
        const char* what;
        std::uint32_t farModel;
        std::uint32_t size;
        // Tells a full ring from an empty one. Both have equal offsets, but 8 used bytes list four
        // messages and 0 used bytes list none.
        std::uint32_t used;
        // The offsets count bytes, and a near message takes two of them, a far one four.
        std::uint32_t read;
        std::uint32_t write;
        const char* text;
    };
    // The walk takes a message first and compares offsets afterwards, otherwise the full ring
    // would come out empty. In the wrapped case it reads 0078H at offset 6, returns to 0 for 0012H
    // and stops at 2. An odd write offset is never reached in steps of two, so that list ends
    // after five messages instead of running on.
    const Case cases[] = {
        {"three near messages", 0, 8, 6, 0, 6, "Msg  0012H, 0034H, 0056H"},
        {"wrapped", 0, 8, 4, 6, 2, "Msg  0078H, 0012H"},
        {"full ring", 0, 8, 8, 2, 2, "Msg  0034H, 0056H, 0078H, 0012H"},
        {"write offset never met", 0, 4, 4, 0, 3, "Msg  0012H, 0034H, 0012H, 0034H, 0012H"},
        {"far model", 1, 8, 4, 0, 4, "Msg  00340012H"},
        {"any other model is far", 2, 8, 8, 4, 4, "Msg  00780056H, 00340012H"},
        {"no messages", 0, 8, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KernelImage image = sampleKernel();
        image.values["FAR_MSG_MODEL"] = c.farModel;
        image.tables["__D_MCB_SIZ"].values[0] = c.size;
        image.tables["__MCB_cnt"].values[0] = c.used;
        image.tables["__MCB_read"].values[0] = c.read;
        image.tables["__MCB_write"].values[0] = c.write;
        ASSERT_TRUE(loadKernel(image));
        // The bytes go in after the load and before the model is initialized, so that the rows are
        // built from them. Each pair has its low byte first: 12 00 34 00 is 0012H and 0034H as
        // near messages, but 00340012H as one far message.
        poke(0x31000, {0x12, 0, 0x34, 0, 0x56, 0, 0x78, 0});
        ASSERT_EQ(IN1_Put_PC(qel::test::kCodeBase), 1);
        model_ = std::make_unique<KernelViewModel>(target_);
        model_->Initialize(vqbApp().GetDocument(), true);
        const std::string row = rows(kModeMailbox)[0];
        EXPECT_EQ(row.substr(row.rfind('|') + 1), c.text);
    }
    // Waiting tasks come first, with their markers.
    KernelImage image = sampleKernel();
    image.tables["__MCB_mbxQ"].values[1] = 2;
    image.tables["__TCB_for"].values[1] = 2;
    image.tables["__TCB_stat"].values[1] = 0x26 | 0x80;
    open(image);
    EXPECT_EQ(rows(kModeMailbox)[1], "  2|0000H|0004H|Task 2(worker)[tmo][s]");
}

// A fixed pool's map is as wide as its block count, and the number before it counts the set bits:
// 0x001F defines five blocks, and 0x0005 prints as 00101 behind eleven dashes with a count of 2.
TEST_P(KernelModelTest, PoolsShowTheirMapsAndTheHeapItsFreeLists) {
    KernelImage image = sampleKernel();
    image.values["__NUM_MPL"] = 2;
    image.tables["__D_PCB_SIZE"] = {2, {0x40, 0x10}};
    image.tables["__D_PCB_MAP"] = {2, {0x001F, 0xFFFF}};
    image.tables["__PCB_map"] = {2, {0x0005, 0x8001}};
    image.tables["__D_PCB_ADR"] = {4, {0x34000, 0x35000}};
    image.values["__KN_HEAPSIZE"] = 0x400;
    // A list's block size is (units - 1) * 8, which gives 0, 16, 32 and, for an entry of 0, -8.
    image.tables["_memunits"] = {2, {1, 3, 5, 0}};
    // Each list takes two entries and its head is the first of them, so the second list starts at
    // index 2 and the third at index 4.
    image.tables["__memt"] = {4, {0, 0, 0x32000, 0, 0x32100, 0, 0, 0}};
    ASSERT_TRUE(loadKernel(image));
    poke(0x32000, {0x10, 0x20, 0x03, 0x00});  // 32000 -> 32010
    poke(0x32010, {0, 0, 0, 0});
    poke(0x32100, {0, 0, 0, 0});
    ASSERT_EQ(IN1_Put_PC(qel::test::kCodeBase), 1);
    model_ = std::make_unique<KernelViewModel>(target_);
    model_->Initialize(vqbApp().GetDocument(), true);
    EXPECT_EQ(rows(kModeMemoryPool),
              (Lines{"[F]  1|034000H|      64|            5|  2 (-----------00101)",
                     "[F]  2|035000H|      16|           16|  2 (1000000000000001)",
                     "[V](1)|000000H|       0|           --| --",
                     "[V](2)|032000H|      16|           --|  2",
                     "[V](3)|032100H|      32|           --|  1",
                     "[V](4)|000000H|      -8|           --| --"}));
    EXPECT_TRUE(target_.shown.empty());
}

// Following either list blindly would loop for ever or leave the address space: the first block
// names itself, and the second holds 0x01000000, one past 0xFFFFFF. Either one has to give a
// single error and no pool rows at all, not even for the other lists.
TEST_P(KernelModelTest, HeapFreeListsThatCannotBeRightAreDamagedData) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> at32000;
    };
    for (const Case& c : {Case{"a block that points to itself", {0x00, 0x20, 0x03, 0x00}},
                          Case{"a block above the top address", {0x00, 0x00, 0x00, 0x01}}}) {
        SCOPED_TRACE(c.what);
        KernelImage image = sampleKernel();
        image.values["__KN_HEAPSIZE"] = 0x400;
        image.tables["_memunits"] = {2, {3, 3, 3, 3}};
        image.tables["__memt"] = {4, {0x32000, 0, 0, 0, 0, 0, 0, 0}};
        ASSERT_TRUE(loadKernel(image));
        poke(0x32000, c.at32000);
        ASSERT_EQ(IN1_Put_PC(qel::test::kCodeBase), 1);
        // Messages from before this point must not count, since the comparison below is for the
        // whole list.
        target_.shown.clear();
        model_ = std::make_unique<KernelViewModel>(target_);
        model_->Initialize(vqbApp().GetDocument(), true);
        EXPECT_EQ(target_.shown, Lines{"error 20002"});
        EXPECT_TRUE(rows(kModeMemoryPool).empty());
    }
}

// With 2 of 4 handlers left, the numbers come from the end of their table, but entry and time come
// from the mirrored index. Number 9 at index 2 pairs with index 1, hence 010001H and 0020H; number
// 10 at index 3 pairs with index 0.
TEST_P(KernelModelTest, AlarmHandlersStillToRunMirrorTheirTables) {
    KernelImage image = sampleKernel();
    image.values["__NUM_ALH"] = 4;
    image.tables["__AHCB_stat"] = {1, {2}};
    image.tables["__D_AHCB_ID_TABLE"] = {1, {7, 8, 9, 10}};
    image.tables["__D_AHCB_ENT"] = {4, {0x10000, 0x10001, 0x20002, 0x20003}};
    image.tables["__D_AHCB_TIM_U"] = {2, {1, 2, 3, 4}};
    image.tables["__D_AHCB_TIM_M"] = {2, {0, 0, 0, 0}};
    image.tables["__D_AHCB_TIM_L"] = {2, {0x10, 0x20, 0x30, 0x40}};
    KernelViewModel& m = open(image);
    EXPECT_EQ(rows(kModeAlarmHandler), (Lines{"  9|010001H|(worker)|0002H : 0000H : 0020H",
                                              " 10|010000H|(_start)|0001H : 0000H : 0010H"}));
    EXPECT_EQ(m.Status().remainHandler, "2 ( Now System Clock Count = 0001H:0002H:0003H )");
    image.values["__NUM_ALH"] = 0;
    open(image);
    EXPECT_TRUE(rows(kModeAlarmHandler).empty());
    EXPECT_EQ(model_->Status().remainHandler, "0 ( This System does not use Alarm Handler. )");
    EXPECT_TRUE(target_.shown.empty());
}

// A running task number of 0 stands for no task, so task 1 is listed as RDY. Cyclic handler state
// 2 has no name of its own and gets the fallback text.
TEST_P(KernelModelTest, TheRunningTaskBarSaysWhenNoTaskRuns) {
    KernelImage image = sampleKernel();
    image.tables["__RUNtsk"] = {1, {0}};
    image.tables["__CHCB_stat"] = {1, {2, 0}};
    open(image);
    EXPECT_EQ(model_->Status().runTask, "nothing...");
    EXPECT_EQ(rows(kModeTask)[0], "  1|010000H|(_start)|  1|RDY|0000H|-----|-----|-------");
    EXPECT_EQ(rows(kModeCyclicHandler)[0], "  1|010000H|(_start)|0100H|0005H|No Status!!");
}

}  // namespace
}  // namespace qel::rtos::test
