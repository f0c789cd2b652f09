/*
 * Checks how scopes answer by address and by name. An address search goes from a function scope
 * down to the innermost block that holds the address, and parent links lead back out. Scopes come
 * from new, and a function scope destroys the blocks added to it, so a test deletes just the
 * outermost one. Tests that need a whole program build their own ProgramFixture, so a change made
 * in one cannot reach another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "program_fixture.h"

namespace {

TEST(AddrRange, BothEndsBelongAndComparisonIsUnsigned) {
    CVAddrRangeImpl single(0x10, 0x10);
    EXPECT_TRUE(single.Contains(0x10));
    EXPECT_FALSE(single.Contains(0x0F));
    EXPECT_FALSE(single.Contains(0x11));
    // With a high end of 0xFFFFFFFF, a test such as address < high + 1 would wrap to 0 and find
    // nothing, so both ends must be compared directly.
    CVAddrRangeImpl top(0x80000000u, 0xFFFFFFFFu);
    EXPECT_TRUE(top.Contains(0xFFFFFFFFu));
    EXPECT_FALSE(top.Contains(0x7FFFFFFFu));
}

TEST(LocalScope, FindsTheInnermostScopeOfAnAddress) {
    ProgramFixture p;
    struct Case {
        std::uint32_t address;
        const CVLocalScope* expected;
    };
    // The cases sit on the edges: 0x1040 is the last address of innerBlock, 0x1041 falls back to
    // block and 0x1081 to mainScope.
    const Case cases[] = {
        {0x1000, p.mainScope},     {0x1010, p.block},      {0x1020, p.innerBlock},
        {0x1040, p.innerBlock},    {0x1041, p.block},      {0x1081, p.mainScope},
        {0x1095, p.lateBlock},     {0x10FF, p.mainScope},  {0x1100, nullptr},
        {0x0FFF, nullptr},         {0xFFFFFFFF, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.mainScope->FindScope(c.address), c.expected) << std::hex << c.address;
        // The const reference picks the const overload of FindScope, which must agree with the
        // other one.
        const CVLocalScope& constScope = *p.mainScope;
        EXPECT_EQ(constScope.FindScope(c.address), c.expected) << std::hex << c.address;
    }
}

TEST(LocalScope, OutsideItsOwnRangeFindsNothingEvenWhenAChildWould) {
    auto* outer = new CVLocalScopeImpl(0x100, 0x1FF, 1);
    // The search tests a scope's own range before it looks at children, so 0x310 stops at outer.
    outer->AddSubScope(new CVLocalScopeImpl(0x300, 0x3FF, 1));  // a reader's bad range
    EXPECT_EQ(outer->FindScope(0x310), nullptr);
    delete outer;
}

TEST(LocalScope, OverlappingSiblingsLetTheFirstAddedWin) {
    auto* fn = new CVLocalScopeImpl(0x0, 0xFF, 1);
    auto* first = new CVLocalScopeImpl(0x10, 0x40, 1);
    auto* firstInner = new CVLocalScopeImpl(0x20, 0x30, 1);
    auto* second = new CVLocalScopeImpl(0x20, 0x30, 1);
    fn->AddSubScope(first);
    first->AddSubScope(firstInner);
    fn->AddSubScope(second);
    // 0x25 lies in first and in second; the search enters first, descends to firstInner and never
    // compares it with second.
    EXPECT_EQ(fn->FindScope(0x25), firstInner);
    delete fn;
}

// A scope that were its own child or parent would make the search, the outward walk or the
// destruction run in a circle.
TEST(LocalScope, IgnoresItselfAndNullAsSubScopeAndParent) {
    CVLocalScopeImpl* scope = new CVLocalScopeImpl(0, 10, 1);
    EXPECT_TRUE(scope->AddSubScope(nullptr)->empty());
    EXPECT_TRUE(scope->AddSubScope(scope)->empty());
    scope->SetParent(scope);
    scope->SetParent(nullptr);
    EXPECT_EQ(scope->GetParent(), nullptr);
    delete scope;
}

TEST(LocalScope, ParentsLeadOutwardToTheFunctionScope) {
    ProgramFixture p;
    const CVLocalScope* s = p.mainScope->FindScope(0x1030);
    std::vector<const CVLocalScope*> walk;
    for (; s; s = s->GetParent()) walk.push_back(s);
    EXPECT_EQ(walk, (std::vector<const CVLocalScope*>{p.innerBlock, p.block, p.mainScope}));
    EXPECT_EQ(p.mainScope->GetFrameBase()->size(), 1u);
    EXPECT_EQ(p.innerBlock->GetUnitId(), 7u);
}

TEST(LocalScope, DestroyingAFunctionScopeDestroysEveryBlockBelowIt) {
    // Each destroyed scope puts its slot back on its pool's free list, so the
    // next three scopes take exactly those three slots.
    auto* fn = new CVLocalScopeImpl(0, 0xFF, 1);
    auto* a = new CVLocalScopeImpl(0, 0x7F, 1);
    auto* b = new CVLocalScopeImpl(0, 0x3F, 1);
    fn->AddSubScope(a);
    a->AddSubScope(b);
    delete fn;
    std::vector<void*> reused;
    // All three are held at once; deleting inside the loop would hand out the same slot again each
    // time.
    for (int i = 0; i < 3; ++i) reused.push_back(new CVLocalScopeImpl(0, 0, 0));
    for (void* r : {static_cast<void*>(fn), static_cast<void*>(a), static_cast<void*>(b)})
        EXPECT_NE(std::find(reused.begin(), reused.end(), r), reused.end());
    // The cast is needed because deleting a void pointer would run no destructor.
    for (void* r : reused) delete static_cast<CVLocalScopeImpl*>(r);
}

TEST(FileScope, IteratesSourceNamesInTheOrderAdded) {
    ProgramFixture p;
    EXPECT_EQ(p.file->NextSrcName(), nullptr);  // before any FirstSrcName
    EXPECT_STREQ(p.file->FirstSrcName(), "main.c");
    EXPECT_STREQ(p.file->NextSrcName(), "util.h");
    EXPECT_EQ(p.file->NextSrcName(), nullptr);
    EXPECT_EQ(p.file->NextSrcName(), nullptr);
    CVFileScopeImpl* empty = new CVFileScopeImpl("e.c", 0, 0);
    EXPECT_EQ(empty->FirstSrcName(), nullptr);
    EXPECT_EQ(empty->NextSrcName(), nullptr);
    delete empty;
}

TEST(FileScope, AnswersThroughEachOfItsInterfaces) {
    ProgramFixture p;
    CVScopeNameTable& names = *p.file;
    CVAddrRange& range = *p.file;
    EXPECT_EQ(names.FindVariableId("cache"), ids::kCache);
    EXPECT_TRUE(range.Contains(0x1FFF));
    // The change made through the range interface shows in the file scope itself, so both share
    // one range.
    range.SetHigh(0x1800);
    EXPECT_EQ(p.file->GetHigh(), 0x1800u);
}

TEST(GlobalScope, FindsUnitsWithoutRegardToLetterCase) {
    CVGlobalScope g;
    EXPECT_EQ(g.FindUnitId("main.c"), 0u);
    g.SetUnitId("Main.C", 3);
    EXPECT_EQ(g.FindUnitId("MAIN.c"), 3u);
    // A second spelling replaces the entry, 3 becoming 9, instead of adding another.
    g.SetUnitId("main.c", 9);
    EXPECT_EQ(g.FindUnitId("Main.C"), 9u);
    EXPECT_EQ(g.FindUnitId("main.h"), 0u);
    EXPECT_EQ(g.FindUnitId(nullptr), 0u);
}

TEST(GlobalScope, ClearThroughEitherTableClearsTheWholeRoot) {
    // Each pass fills a fresh root with a unit, a name and a type, then clears it through a
    // different base.
    for (int viaNames = 0; viaNames < 2; ++viaNames) {
        CVGlobalScope g;
        g.SetUnitId("a.c", 1);
        g.AddVariableName("v", 5);
        g.AddType(4, new CVBaseType(TypeKind::kInt, 4, true));
        if (viaNames)
            static_cast<CVScopeNameTableImpl&>(g).Clear();
        else
            static_cast<CVNameTableImpl&>(g).Clear();
        EXPECT_EQ(g.FindUnitId("a.c"), 0u);
        EXPECT_EQ(g.FindVariableId("v"), 0u);
        EXPECT_EQ(g.FindType(4), nullptr);
    }
}

}  // namespace
