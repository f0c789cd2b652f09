// The current scope chosen for an address and the address look-ups.
#include <gtest/gtest.h>

#include "debug_program_fixture.h"

namespace {

namespace RD = RefDebugInfo;

// googletest makes a new fixture object for each test, so the program is loaded afresh before a
// test and cleared after it, and tests cannot build on one another's look-ups.
class CurrentScope : public ::testing::Test {
protected:
    DebugProgram program;
};

TEST_F(CurrentScope, AnAddressTwoBlocksDeepChoosesTheInnerBlockItsUnitAndFunction) {
    // The address lies in main, in its block and in the block inside that one; the innermost must
    // win.
    ASSERT_TRUE(RD::SetCurrentScope(0x1028));
    const CVLocalScope* scope = RD::GetCurrentScope();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->GetLow(), 0x1020u);
    EXPECT_EQ(scope->GetHigh(), 0x1040u);  // the end address given when it closed
    // The parents run from the inner block through the outer block to main and stop there. The
    // unit is not part of this chain, although main was opened inside it.
    ASSERT_NE(scope->GetParent(), nullptr);
    ASSERT_NE(scope->GetParent()->GetParent(), nullptr);
    EXPECT_EQ(scope->GetParent()->GetParent()->GetParent(), nullptr);
    EXPECT_STREQ(RD::GetCurrentFileName(), "main.c");
    EXPECT_EQ(RD::GetCurrentFunc(), RD::ID2Func(ids::kMain));

    // Moving within the same function descends from the scope found last.
    ASSERT_TRUE(RD::SetCurrentScope(0x1030));
    // The inner block was opened with 0x1030 as its end and closed with 0x1040, so this address
    // still belongs to it.
    EXPECT_EQ(RD::GetCurrentScope(), scope);
    ASSERT_TRUE(RD::SetCurrentScope(0x2010));
    EXPECT_STREQ(RD::GetCurrentFileName(), "Util.c");
    EXPECT_EQ(RD::GetCurrentFunc(), RD::ID2Func(ids::kUtil));
}

TEST_F(CurrentScope, AnAddressBelowEveryScopeLeavesNothingCurrent) {
    // A scope is made current first, so the nulls below show that the failed call dropped it.
    ASSERT_TRUE(RD::SetCurrentScope(0x1028));
    EXPECT_FALSE(RD::SetCurrentScope(0x0FFF));
    EXPECT_EQ(RD::GetCurrentScope(), nullptr);
    EXPECT_EQ(RD::GetCurrentFileScope(), nullptr);
    EXPECT_EQ(RD::GetCurrentFunc(), nullptr);
    EXPECT_EQ(RD::GetCurrentFileName(), nullptr);
    std::int32_t offset = 0;
    EXPECT_FALSE(RD::GetOffsetFromPrevFBpos(&offset));
    EXPECT_EQ(RD::GetCurrentFrameBase(), nullptr);
}

TEST_F(CurrentScope, BetweenFunctionsNoScopeButTheUnitStillByItsRange) {
    // 0x1180 is just past f(char), which ends at 0x117F, and before helper at 0x1200, but inside
    // the range of main.c.
    EXPECT_FALSE(RD::SetCurrentScope(0x1180));
    std::uint32_t unit = 0;
    const char* name = nullptr;
    ASSERT_EQ(RD::Addr2CompUnit(0x1180, &unit, &name), 1);
    EXPECT_EQ(unit, ids::kMainUnit);
    EXPECT_STREQ(name, "main.c");
    ASSERT_EQ(RD::Addr2CompUnit(0x2050, &unit, &name), 1);
    EXPECT_EQ(unit, ids::kUtilUnit);
    // 0x5000 is beyond both units, so the look-up by range fails as well.
    EXPECT_EQ(RD::Addr2CompUnit(0x5000, &unit, &name), 0);
}

TEST_F(CurrentScope, FrameBaseAndOffsetComeFromTheFunctionScopeAroundABlock) {
    ASSERT_TRUE(RD::SetCurrentScope(0x1028));
    const CVLocationList* frameBase = RD::GetCurrentFrameBase();
    ASSERT_NE(frameBase, nullptr);
    ASSERT_EQ(frameBase->size(), 1u);
    // Operation 0x50 plus a number names that register, here the 11 the fixture gave main.
    EXPECT_EQ((*frameBase)[0]->GetOp(), 0x50u + 11);
    std::int32_t offset = 0;
    ASSERT_TRUE(RD::GetOffsetFromPrevFBpos(&offset));
    EXPECT_EQ(offset, -6);  // the function scope's, not the block's 99
    // The export of the same name outside the namespace must give the same answer.
    ASSERT_TRUE(GetOffsetFromPrevFBpos(&offset));
    EXPECT_EQ(offset, -6);
}

}  // namespace
