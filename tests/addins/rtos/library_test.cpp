// The library bound to the core of this program: the bound names, the
// exports' answers without templates, the may-open rules, the byte decoder
// and the label look-up against a loaded program on qelvarsim.
#include "addins/rtos/api/rtoswin.h"
#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "host/frame/app/run_state.h"
#include "rtos_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qel::rtos::test {
namespace {

// Decodes hand-made byte rows first, without a target, then exercises the bound library on a
// connected one. The fixture connects, attaches the library and empties its label cache before
// each parameterised case, and resets the library afterwards. The cases share process-wide state,
// namely the library object with its templates and the run-state cache, so a case that changes it
// puts it back or starts by resetting it.
TEST(BytesToValues, SizesAndByteOrders) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        int count;
        int size;
        bool bigEndian;
        int result;
        std::vector<std::uint32_t> values;
    };
    // With the least significant byte first, 56 34 12 becomes 0x56 + 0x34 * 0x100 + 0x12 * 0x10000
    // = 0x123456. Sizes 0 and 5 are refused, and so is a row shorter than count * size, such as 3
    // bytes for one value of 4.
    const Case cases[] = {
        {{1, 0, 2, 0}, 2, 2, false, 1, {1, 2}},
        {{1, 0, 2, 0}, 2, 2, true, 1, {0x100, 0x200}},
        {{0x56, 0x34, 0x12}, 1, 3, false, 1, {0x123456}},
        {{0x12, 0x34, 0x56, 0x78}, 1, 4, true, 1, {0x12345678}},
        {{0xFF, 0x7F}, 2, 1, false, 1, {0xFF, 0x7F}},
        {{1, 2, 3, 4, 5}, 1, 0, false, 0, {}},
        {{1, 2, 3, 4, 5}, 1, 5, false, 0, {}},
        {{1, 2, 3}, 1, 4, false, 0, {}},  // fewer bytes than asked
    };
    for (const Case& c : cases) {
        // The filler makes a slot the decoder failed to write stand out in the comparison below.
        std::vector<std::uint32_t> values(std::max(c.count, 1), 0xDEADBEEF);
        EXPECT_EQ(bytesToValues(c.bytes, c.count, c.size, c.bigEndian, values.data()), c.result)
            << c.size << "/" << c.bigEndian;
        // A refused row lists no expected values while the buffer still has count elements, so
        // comparing them would fail on length alone.
        if (c.result) {
            EXPECT_EQ(values, c.values);
        }
    }
}

class RtosLibraryTest : public RtosTargetTest {};

TEST_P(RtosLibraryTest, BindsEveryNameFromTheCoreTheApplicationHolds) {
    const char* const* names = rtosCoreNames();
    // A name listed twice would collapse in the set and bring the count below 56.
    std::set<std::string> distinct(names, names + kBoundCoreNames);
    EXPECT_EQ(distinct.size(), 56u);
    EXPECT_STREQ(names[35], "IN2_Set_State");
    EXPECT_STREQ(names[55], "IN2_Get_target_type");
    ASSERT_TRUE(rtosLibrary().bound());
    EXPECT_NE(rtosCore().IN2_Get_target_type, nullptr);
    EXPECT_NE(rtosCore().IN2_Set_ev_data, nullptr);
    // The byte order of this target (274: least significant first).
    const std::uint8_t raw[] = {0x34, 0x12};
    std::uint32_t value = 0;
    // The byte order is not passed here but comes from the target: 0x34 + 0x12 * 0x100 = 0x1234.
    EXPECT_EQ(BytesToValues(raw, 1, 2, &value), 1);
    EXPECT_EQ(value, 0x1234u);
    EXPECT_EQ(targetValue(raw, 1), 0x34u);
    // A size of 0 yields the value 0.
    EXPECT_EQ(targetValue(raw, 0), 0u);
}

TEST_P(RtosLibraryTest, ExportsAnswerTheirMenusAndNothingWithoutATemplate) {
    struct Menu {
        std::int32_t (*query)();
        std::int32_t id;
    };
    for (const Menu& m : {Menu{GetOptionMenuID, 700}, Menu{GetOptionMenuIDKNTraceWindow, 703},
                          Menu{GetOptionMenuIDKNAnalyzeWindow, 702}, Menu{GetOptionMenuIDKNTskPauseWindow, 707},
                          Menu{GetOptionMenuIDOSTraceWindow, 710}, Menu{GetOptionMenuIDOSAnalyzeWindow, 711}}) {
        EXPECT_EQ(m.query(), m.id);
    }
    // No template was made in this process: every create answers 0.
    for (auto create : {CreateMDIChildFrame, CreateKNTraceWindow, CreateKNAnalyzeWindow, CreateKNTskPauseWindow,
                        CreateOSTraceWindow, CreateOSAnalyzeWindow}) {
        EXPECT_EQ(create(41500), 0);
    }
    // A kind makes a template exactly when the library has its classes.
    struct Kind {
        std::int32_t (*initialize)();
        RtosWindowKind kind;
    };
    for (const Kind& k : {Kind{InitializeKNTraceWindow, RtosWindowKind::KernelTrace},
                          Kind{InitializeKNAnalyzeWindow, RtosWindowKind::KernelAnalysis},
                          Kind{InitializeKNTskPauseWindow, RtosWindowKind::TaskPause},
                          Kind{InitializeOSTraceWindow, RtosWindowKind::TaskTrace},
                          Kind{InitializeOSAnalyzeWindow, RtosWindowKind::TaskAnalysis}}) {
        // The expected answer is worked out from the class table, so the check holds whether or
        // not a kind has a frame class.
        EXPECT_EQ(k.initialize(), windowClasses(k.kind).frame ? 1 : 0) << kindInfo(k.kind).viewClass;
        // Clears the template again, because the create calls above answer 0 only while none is
        // set.
        rtosLibrary().setDocTemplate(k.kind, nullptr);
    }
}

TEST_P(RtosLibraryTest, MayOpenFollowsTheRunStateTheTargetKindAndTheBinding) {
    host::runStateCache().reset();
    // A monitor-kind target: the trace kinds stay closed, the others open.
    ASSERT_EQ(rtosCore().IN2_Get_target_type(), 0);
    EXPECT_EQ(IsEnableToOpenMDIChildFrame(), 1);
    EXPECT_EQ(IsEnableToOpenKNTskPauseWindow(), 1);
    for (auto mayOpen : {IsEnableToOpenKNTraceWindow, IsEnableToOpenKNAnalyzeWindow, IsEnableToOpenOSTraceWindow,
                         IsEnableToOpenOSAnalyzeWindow}) {
        EXPECT_EQ(mayOpen(), 0);
    }
    // While the target runs only the kernel-state kind may open.
    host::runStateCache().beforeViews(1001);
    // Both calls are needed to bring the cache to the running state, which the assertion below
    // confirms before the answers are tested.
    host::runStateCache().afterViews(1001);
    std::int32_t state = 0;
    VQB_Check_run(&state, 0);
    ASSERT_EQ(state, host::kTargetRunning);
    EXPECT_EQ(IsEnableToOpenMDIChildFrame(), 1);
    EXPECT_EQ(IsEnableToOpenKNTskPauseWindow(), 0);
    // The run state is cleared before the library is unbound, so the two refusals below come from
    // the missing binding and not from a running target.
    host::runStateCache().reset();
    rtosLibrary().reset();
    EXPECT_EQ(IsEnableToOpenMDIChildFrame(), 0);
    EXPECT_EQ(IsEnableToOpenKNTskPauseWindow(), 0);
}

TEST_P(RtosLibraryTest, LabelsAreFoundFirstInEnumerationOrderAndCachedPerLoad) {
    KernelImage image = qel::test::sampleKernel();
    image.labels = {{"first_task", 0}, {"worker", 2}};
    ASSERT_TRUE(loadKernel(image));
    EXPECT_EQ(FindLabelByValue(qel::test::kCodeBase), std::optional<std::string>("first_task"));
    EXPECT_EQ(FindLabelByValue(qel::test::kCodeBase + 2), std::optional<std::string>("worker"));
    std::string name = "kept";
    // Only an exact address matches. One byte past first_task finds nothing, and the caller's
    // string keeps its text.
    EXPECT_EQ(FindLabelByValue(qel::test::kCodeBase + 1, name), 0);
    EXPECT_EQ(name, "kept");
    // A new load with other labels: the cache is dropped with the load.
    image.labels = {{"renamed", 0}};
    // loadKernel also calls forgetLabels. Without that the look-up could still answer first_task
    // for this address.
    ASSERT_TRUE(loadKernel(image));
    EXPECT_EQ(FindLabelByValue(qel::test::kCodeBase, name), 1);
    EXPECT_EQ(name, "renamed");
}

INSTANTIATE_TEST_SUITE_P(Links, RtosLibraryTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
