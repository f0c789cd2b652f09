/*
 * Checks look-ups by name, by id and by address, partly on the fixture's program and partly on
 * tables filled in place. Scope tables map names to ids and answer 0 when nothing is found, while
 * the record table maps ids to records and answers null. The later tests check who owns what: a
 * refused record, parameters shared by two functions, and a parameter's copied kind list.
 */
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace {

// The look-up a database makes from an address: local scopes outward, then
// the unit, then the program.
std::uint32_t variableSeenFrom(ProgramFixture& p, std::uint32_t address, const char* name) {
    // FindScope starts the climb at the innermost scope around the address. For 0x1030 that is
    // innerBlock, then block, then mainScope; the first scope that knows the name wins, which is
    // what makes shadowing work.
    for (const CVLocalScope* s = p.mainScope->FindScope(address); s; s = s->GetParent())
        if (std::uint32_t id = s->FindVariableId(name)) return id;
    if (std::uint32_t id = p.file->FindVariableId(name)) return id;
    return p.global.FindVariableId(name);
}

TEST(ScopeNames, NamesAreFoundInTheScopeThatDefinesThemAndOutward) {
    ProgramFixture p;
    struct Case {
        std::uint32_t address;
        const char* name;
        std::uint32_t expected;
    };
    // 0x1050 lies in block but past innerBlock's end at 0x1040, so it sees block's i and no tmp.
    // 0x1095 lies in lateBlock, whose only parent is mainScope, so block's i is out of reach.
    const Case cases[] = {
        {0x1030, "i", ids::kInnerI},  // the inner block's i shadows the block's
        {0x1050, "i", ids::kI},       {0x1030, "tmp", ids::kTmp},
        {0x1050, "tmp", 0},           {0x1030, "argc", ids::kArgc},
        {0x1030, "cache", ids::kCache}, {0x1030, "counter", ids::kCounter},
        {0x1030, "Counter", 0},       // names compare case-sensitively
        {0x1095, "i", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(variableSeenFrom(p, c.address, c.name), c.expected) << c.name << " @" << c.address;
    EXPECT_EQ(p.file->FindVariableId("counter"), 0u);
    EXPECT_EQ(p.global.FindTypeId("byte_t"), ids::kByte);
    EXPECT_EQ(p.file->FindTypeId("byte_t"), 0u);
}

// The walk goes by name and, within a name, by order of adding: a gives 9, then v gives 7 and 3.
// Once at the end it keeps answering 0 instead of starting over.
TEST(ScopeNames, EqualNamesKeepTheirOrderInLookUpAndIteration) {
    CVScopeNameTableImpl t;
    EXPECT_EQ(t.NextVariableId(), 0u);  // before any First
    EXPECT_EQ(t.FirstVariableId(), 0u);
    t.AddVariableName("v", 7);
    t.AddVariableName("a", 9);
    t.AddVariableName("v", 3);
    EXPECT_EQ(t.FindVariableId("v"), 7u);
    EXPECT_EQ(t.FirstVariableId(), 9u);
    EXPECT_EQ(t.NextVariableId(), 7u);
    EXPECT_EQ(t.NextVariableId(), 3u);
    EXPECT_EQ(t.NextVariableId(), 0u);
    EXPECT_EQ(t.NextVariableId(), 0u);
    EXPECT_EQ(t.NextTypeId(), 0u);
}

// By character code the table's order is F (30), f (11, 12, 13), fa (20). The search for f must
// stop at fa, and after a failed search there is nothing to go on with.
TEST(ScopeNames, OverloadSearchVisitsEveryEqualNameThenStops) {
    CVScopeNameTableImpl t;
    EXPECT_EQ(t.FindNextFunctionId(), 0u);
    for (std::uint32_t id : {11u, 12u, 13u}) t.AddFunctionName("f", id);
    t.AddFunctionName("fa", 20);
    t.AddFunctionName("F", 30);
    EXPECT_EQ(t.FindFirstFunctionId("f"), 11u);
    EXPECT_EQ(t.FindNextFunctionId(), 12u);
    EXPECT_EQ(t.FindNextFunctionId(), 13u);
    EXPECT_EQ(t.FindNextFunctionId(), 0u);  // "fa" follows but is another name
    EXPECT_EQ(t.FindNextFunctionId(), 0u);
    EXPECT_EQ(t.FindFirstFunctionId("nope"), 0u);
    EXPECT_EQ(t.FindNextFunctionId(), 0u);
    // The plain iteration shares the cursor.
    EXPECT_EQ(t.FirstFunctionId(), 30u);
    // The walk moves from F to the first f, wherever the overload search had stopped before.
    EXPECT_EQ(t.NextFunctionId(), 11u);
}

// A record that was added belongs to the table, so it is made with new; a refused one does not,
// which is why second can live on the stack. Id 0 is a valid key here, unlike in the scope tables,
// where 0 means no match.
TEST(NameTable, KeepsTheFirstRecordOfAnIdAndFindsRecordsById) {
    CVNameTableImpl t;
    auto* first = new CVBaseType(TypeKind::kInt, 4, true);
    CVBaseType second(TypeKind::kChar, 1, false);
    EXPECT_TRUE(t.AddType(0, first));
    EXPECT_FALSE(t.AddType(0, &second));  // stays with the caller
    EXPECT_EQ(t.FindType(0), first);
    EXPECT_EQ(t.FindType(1), nullptr);
    EXPECT_EQ(t.GetLastTypeId(), 0u);
    for (std::uint32_t id : {3u, 9u, 4u}) t.AddType(id, new CVBaseType);
    // The last id is the highest one, not the latest added, which was 4.
    EXPECT_EQ(t.GetLastTypeId(), 9u);
}

TEST(NameTable, CollectsFunctionsWithCodeByBareName) {
    CVNameTableImpl t;
    auto add = [&](std::uint32_t id, const char* name, std::uint32_t low, std::uint32_t high) {
        auto* f = new CVFunctionImpl;
        f->SetName(name);
        f->SetLowAddr(low);
        f->SetHighAddr(high);
        t.AddFunction(id, f);
    };
    add(5, "run(int)", 0x100, 0x1FF);
    add(2, "run", 0x200, 0x2FF);
    add(3, "run", 1, 0);          // a declaration: no code
    add(7, "run", 0x300, 0x300);  // one byte of code: the high address is inclusive
    add(4, "runner", 0x400, 0x4FF);
    add(6, nullptr, 0x500, 0x5FF);
    std::vector<std::uint32_t> found;
    // The parameter list is left out of the comparison on both sides, so run(char) also finds
    // run(int). Ids come out ascending, although 5 was added before 2.
    t.CollectFunctionIds("run(char)", found);
    EXPECT_EQ(found, (std::vector<std::uint32_t>{2, 5, 7}));
    found.clear();
    t.CollectFunctionIds(nullptr, found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(t.FindFunctionAt(0x2FF), t.FindFunction(2));
    EXPECT_EQ(t.FindFunctionAt(0x300), t.FindFunction(7));
    EXPECT_EQ(t.FindFunctionAt(0x600), nullptr);
}

TEST(Function, AddressRangeIsInclusiveAndEmptyWhenFresh) {
    CVFunctionImpl f;
    // Both ends count, so a fresh range of 0 to 0 would already contain address 0; a new function
    // must therefore start with a range that holds nothing.
    for (std::uint32_t a : {0u, 1u, 0xFFFFFFFFu}) EXPECT_FALSE(f.ContainsAddr(a));
    f.SetLowAddr(0x1000);
    f.SetHighAddr(0x10FF);
    EXPECT_TRUE(f.ContainsAddr(0x1000));
    EXPECT_TRUE(f.ContainsAddr(0x10FF));
    EXPECT_FALSE(f.ContainsAddr(0x1100));
}

TEST(Function, AssignSharesParametersAndClearingLeavesTheDeclaration) {
    ProgramFixture p;
    const CVFunction* declaration = p.records.FindFunction(ids::kMain);
    CVFunctionImpl* definition = new CVFunctionImpl;
    definition->Assign(*declaration);
    // The lists hold pointers, so equality means both functions name the very same parameter
    // records, not equal copies.
    EXPECT_EQ(*definition->GetParameters(), *declaration->GetParameters());
    definition->ClearParameters();
    EXPECT_TRUE(definition->GetParameters()->empty());
    EXPECT_EQ(declaration->GetParameters()->size(), 2u);
    // This function was never added to p.records, so the test has to delete it itself.
    delete definition;  // the parameters stay valid
    EXPECT_STREQ(declaration->GetParameters()->at(0)->GetName(), "argc");
}

TEST(Parameter, ACopyOwnsItsKindList) {
    CParameter source;
    source.typeName = "node";
    source.kinds = {TypeKind::kPointer, TypeKind::kStructure};
    CParameter copy(source);
    source.kinds.clear();
    EXPECT_EQ(copy.kinds, (std::vector<std::uint32_t>{TypeKind::kPointer, TypeKind::kStructure}));
    EXPECT_EQ(copy.typeName, "node");
}

}  // namespace
