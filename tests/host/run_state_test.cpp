// The run-state cache against the real core without a target.
#include "host/frame/app/run_state.h"
#include "tests/host/host_fixture.h"

namespace qel::host::test {
namespace {

using RunState = HostTest;

TEST_F(RunState, EventsSetTheStateBeforeOrAfterTheViewsHearOfThem) {
    RunStateCache& cache = runStateCache();
    cache.beforeViews(1001);
    EXPECT_EQ(cache.cached(), kTargetRunning);
    cache.beforeViews(1005);
    EXPECT_EQ(cache.cached(), kTargetStopped);
    // Views updated before a step still see the stopped target.
    cache.beforeViews(1031);
    EXPECT_EQ(cache.cached(), kTargetStopped);
    cache.afterViews(1031);
    EXPECT_EQ(cache.cached(), kTargetRunning);
    cache.beforeViews(1009);
    cache.afterViews(1009);
    EXPECT_EQ(cache.cached(), kTargetRunning);
}

TEST_F(RunState, AnUnforcedQueryAnswersFromTheCache) {
    runStateCache().beforeViews(1002);
    std::int32_t state = 0;
    EXPECT_EQ(VQB_Check_run(&state, 0), 1);
    EXPECT_EQ(state, kTargetStopped);
    runStateCache().beforeViews(1001);
    EXPECT_EQ(VQB_Check_run(&state, 0), 1);
    EXPECT_EQ(state, kTargetRunning);
}

}  // namespace
}  // namespace qel::host::test
