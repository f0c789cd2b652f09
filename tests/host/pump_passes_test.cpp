#include "host/frame/pump/pump_passes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qel::host {
namespace {

// Runs a script: n = a pass that delivered nothing, d = a pass that
// delivered, E = a question answered "idle", B = one answered "busy".
void run(PumpPasses& passes, const std::string& script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char step = script[i];
        if (step == 'n' || step == 'd') {
            PumpPasses::Pass pass(passes);
            pass.delivered(step == 'd');
        } else {
            EXPECT_EQ(passes.loopIdle(), step == 'E') << script << " at " << i;
        }
    }
}

TEST(PumpPasses, IdleOnlyAfterAFreshPassThatFoundNothing) {
    for (const char* script : {
             "B",        // nothing known before the first pass
             "nEB",      // one answer per pass: the next caller pumps again
             "nEnE",
             "dBnE",     // what a delivery brought may bring more
             "dnBnE",    // a delivery by someone else's pass is still news
             "ndBnE",
             "nnE",
         }) {
        PumpPasses passes;
        run(passes, script);
    }
}

TEST(PumpPasses, NestedPassesRunTheLoopOnlyAFewLevelsDeep) {
    PumpPasses passes;
    std::vector<std::unique_ptr<PumpPasses::Pass>> nested;
    for (int depth = 0; depth < PumpPasses::kMaxLoopDepth + 2; ++depth) {
        nested.push_back(std::make_unique<PumpPasses::Pass>(passes));
        EXPECT_EQ(nested.back()->loopAllowed(), depth < PumpPasses::kMaxLoopDepth) << depth;
        EXPECT_EQ(passes.depth(), depth + 1);
    }
    // The innermost delivered; the outer ones count it when they end.
    nested.back()->delivered(true);
    while (!nested.empty()) nested.pop_back();
    EXPECT_EQ(passes.depth(), 0);
    EXPECT_FALSE(passes.loopIdle());
    run(passes, "nE");
}

TEST(PumpPasses, APassCutShortOfTheLoopTellsNothingOfIt) {
    PumpPasses passes;
    {
        std::vector<std::unique_ptr<PumpPasses::Pass>> nested;
        for (int depth = 0; depth < PumpPasses::kMaxLoopDepth; ++depth)
            nested.push_back(std::make_unique<PumpPasses::Pass>(passes));
        { PumpPasses::Pass cut(passes); }
        // Asked from inside: only the cut pass has ended.
        EXPECT_FALSE(passes.loopIdle());
    }
}

}  // namespace
}  // namespace qel::host
