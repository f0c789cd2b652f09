// The writer path: scope stack, where names go, which record an id keeps,
// and the temporary types.
#include <gtest/gtest.h>

#include "core/cppdb/cppdb_in_memory.h"
#include "core/debuginfo/ctype.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/type_kind.h"
#include "debug_program_fixture.h"

namespace {

namespace LD = LoadDebugInfo;
namespace RD = RefDebugInfo;

// The LD and RD calls work on one database shared by the whole process, so each test starts by
// emptying and setting it up again, and empties it at the end. Records a test has handed over must
// not be used after that.
class Writers : public ::testing::Test {
protected:
    void SetUp() override {
        LD::Clear();
        LD::Init();
    }
    void TearDown() override { LD::Clear(); }
};

TEST_F(Writers, AFunctionIdPresentAlreadyIsRefusedAndLeftWithTheCaller) {
    LD::AddFileScope("a.c", 0, 0xFF, 1);
    CVFunctionImpl* first = makeFunction(0x10, 0x1F);
    ASSERT_TRUE(LD::AddFunction("one", first, 7, kScopeFile));
    CVFunctionImpl* second = makeFunction(0x20, 0x2F);
    // A function id keeps its first record, whereas a variable or type id takes the later one. The
    // result tells who owns the record: true hands it to the database, false leaves it with the
    // caller, which is why second can be offered twice.
    EXPECT_FALSE(LD::AddFunction("two", second, 7, kScopeFile));
    EXPECT_FALSE(LD::AddFunction("two", second, 7));
    EXPECT_EQ(RD::ID2Func(7), first);
    EXPECT_STREQ(first->GetName(), "one");
    // No name was entered for the refused record.
    EXPECT_EQ(RD::Name2Func("two", kScopeFile), nullptr);
    delete second;  // still the caller's
}

TEST_F(Writers, ALaterDefinitionReplacesTheRecordAndTheEarlierStaysValidUntilClear) {
    LD::AddFileScope("a.c", 0, 0xFF, 1);
    CVVariableImpl* declaration = makeVariable(3);
    ASSERT_TRUE(LD::AddVariable("v", declaration, 9, kScopeFile));
    CVVariableImpl* definition = makeVariable(4);
    // The scope kind differs from the first entry's, but the record is replaced by id alone: 9 now
    // leads to the one with type 4.
    ASSERT_TRUE(LD::AddVariable("v", definition, 9, kScopeNone));
    EXPECT_EQ(RD::ID2Vari(9), definition);
    // A pointer handed out before stays usable: the replaced record is
    // released with the database, not while callers may hold it.
    EXPECT_EQ(declaration->GetType(), 3u);
    // The same record entered again under its id is kept once.
    ASSERT_TRUE(LD::AddVariable("v", definition, 9, kScopeNone));
    EXPECT_EQ(RD::ID2Vari(9), definition);

    // Types follow the same rule as variables: the 4-byte type takes id 5 from the 2-byte one,
    // even with the same name and scope.
    auto* t1 = new CVBaseType(TypeKind::kInt, 2, true);
    auto* t2 = new CVBaseType(TypeKind::kInt, 4, true);
    ASSERT_TRUE(LD::AddType("int", t1, 5, kScopeGlobal));
    ASSERT_TRUE(LD::AddType("int", t2, 5, kScopeGlobal));
    EXPECT_EQ(RD::ID2Type(5), t2);
}

TEST_F(Writers, EachScopeKindRefusesWhatHasNoOpenScope) {
    // No unit or function scope is opened in this test. One variable and one function serve for
    // all the calls and are deleted at the end, which is right only because each call refuses
    // them.
    CVVariableImpl* v = makeVariable(1);
    EXPECT_FALSE(LD::AddVariable("x", v, 2, kScopeFile));
    EXPECT_FALSE(LD::AddVariable("x", v, 2, kScopeLocal));
    EXPECT_FALSE(LD::AddVariable("x", v, 2, static_cast<eScope>(5)));
    CVFunctionImpl* f = makeFunction(0, 1);
    EXPECT_FALSE(LD::AddFunction("g", f, 3, kScopeGlobal));  // no unit open
    EXPECT_EQ(RD::Name2Func("g", kScopeGlobal), nullptr);
    EXPECT_FALSE(LD::AddMemberVariable("m", v, 4, 12345));
    EXPECT_FALSE(LD::AddSrcName("a.c"));
    EXPECT_FALSE(LD::AddSrcName(1, "a.c"));
    EXPECT_EQ(LD::AddSubScope(0, 1), nullptr);  // a block needs a function around it
    delete v;
    delete f;
}

TEST_F(Writers, ClosingTheFileScopeSendsUnscopedNamesToTheProgram) {
    LD::AddFileScope("a.c", 0, 0xFF, 1);
    LD::EndScope();  // no local scope open: the unit ends
    EXPECT_FALSE(LD::AddSrcName("a.c"));
    // No scope is given here, so the name goes to whatever is open. With the unit closed that is
    // the program; inside a function it would be the function's scope, as with "outer" in the next
    // test.
    ASSERT_TRUE(LD::AddVariable("g", makeVariable(1), 8));
    EXPECT_EQ(RD::Name2Vari("g", kScopeGlobal), RD::ID2Vari(8));
}

TEST_F(Writers, ScopesNestAndEndWhereTheirEndAddressSays) {
    LD::AddFileScope("a.c", 0, 0xFFF, 1);
    CVLocalScope* fn = LD::AddLocalScope("fn", 0x100, 0x1FF);
    CVLocalScope* block = LD::AddSubScope(0x110, 0x120);
    EXPECT_EQ(block->GetParent(), fn);
    // Ending a scope with an address closes the innermost one and moves its end: block goes from
    // 0x120 to 0x150, while fn stays open and keeps 0x1FF.
    LD::EndScope(0x150);
    EXPECT_EQ(block->GetHigh(), 0x150u);
    EXPECT_EQ(fn->GetHigh(), 0x1FFu);
    // A nested function is pushed on top but has no parent: looking outward
    // from inside it stops at it.
    ASSERT_TRUE(LD::AddVariable("outer", makeVariable(1), 20));
    CVLocalScope* nested = LD::AddSubLocalScope("nested", 0x180, 0x1A0);
    EXPECT_EQ(nested->GetParent(), nullptr);
    EXPECT_EQ(RD::GetCurrentScope(), nested);
    EXPECT_EQ(RD::Name2Vari("outer"), nullptr);
    LD::EndScope();
    EXPECT_EQ(RD::Name2Vari("outer"), RD::ID2Vari(20));
    // A new function scope resets the stack whatever was open.
    LD::AddSubScope(0x1C0, 0x1D0);
    CVLocalScope* next = LD::AddLocalScope("next", 0x200, 0x2FF);
    // Neither fn nor the block at 0x1C0 was ended, yet this single call leaves no current scope,
    // so opening "next" must have dropped both.
    LD::EndScope();
    EXPECT_EQ(RD::GetCurrentScope(), nullptr);
    EXPECT_NE(next, nullptr);
}

TEST_F(Writers, EndAllScopesIndexesFunctionScopesForAddressLookUps) {
    LD::AddFileScope("a.c", 0, 0xFFF, 1);
    // The functions and their scopes are entered with the higher addresses first, so the look-ups
    // below cannot depend on entry in address order.
    LD::AddFunction("late", makeFunction(0x500, 0x5FF), 2, kScopeGlobal);
    LD::AddFunction("early", makeFunction(0x100, 0x1FF), 1, kScopeGlobal);
    LD::AddLocalScope("late", 0x500, 0x5FF);
    LD::EndScope();
    LD::AddLocalScope("early", 0x100, 0x1FF);
    LD::AddSubScope(0x180, 0x1FF);
    // Three calls for two open scopes: the first ends the block, the second "early", and the
    // third, finding no local scope, ends the unit.
    LD::EndScope();
    LD::EndScope();
    LD::EndScope();
    EXPECT_FALSE(RD::SetCurrentScope(0x510));  // no index before the load ends
    LD::EndAllScopes();
    ASSERT_TRUE(RD::SetCurrentScope(0x510));
    EXPECT_EQ(RD::GetCurrentFunc(), RD::ID2Func(2));
    ASSERT_TRUE(RD::SetCurrentScope(0x1FF));  // both ends belong to a scope
    // 0x1FF is the last address of both "early" and its block. The innermost scope wins, hence the
    // start 0x180 and not 0x100.
    EXPECT_EQ(RD::GetCurrentScope()->GetLow(), 0x180u);
    EXPECT_EQ(RD::GetCurrentFunc(), RD::ID2Func(1));
}

TEST_F(Writers, NamesAreCopiedAndNullNamesAreEmpty) {
    std::string unitName = "a.c";
    LD::AddFileScope(unitName.c_str(), 0, 0xFF, 1);
    unitName = "zzz";
    std::uint32_t id = 0;
    // The unit is found although the caller's string now reads "zzz", and in capitals, so unit
    // names are compared without regard to case.
    EXPECT_EQ(RD::Name2CompUnitID("A.C", &id), 1);
    ASSERT_TRUE(LD::AddVariable(nullptr, makeVariable(1), 3, kScopeFile));
    EXPECT_STREQ(RD::ID2Vari(3)->GetName(), "");
    // A name longer than the arena takes is cut, not refused.
    const std::string longName(9000, 'n');
    ASSERT_TRUE(LD::AddVariable(longName.c_str(), makeVariable(1), 4, kScopeFile));
    // Of the 9000 characters the first 8187 stay. Two longer names that differ only after that
    // point would read the same.
    EXPECT_EQ(std::string(RD::ID2Vari(4)->GetName()), std::string(8187, 'n'));
}

TEST_F(Writers, ARecordUnderIdZeroIsFoundByIdButNeverByName) {
    LD::AddFileScope("a.c", 0, 0xFF, 1);
    ASSERT_TRUE(LD::AddVariable("zero", makeVariable(1), 0, kScopeFile));
    EXPECT_NE(RD::ID2Vari(0), nullptr);
    // The entry itself succeeded, so a null result by name does not prove that no such record was
    // added.
    EXPECT_EQ(RD::Name2Vari("zero", kScopeFile), nullptr);
}

TEST_F(Writers, TemporaryTypesChainFromTheLargestIdAndAreBounded) {
    LD::AddFileScope("a.c", 0, 0xFF, 1);
    ASSERT_TRUE(LD::AddType("int", new CVBaseType(TypeKind::kInt, 2, true), 500, kScopeGlobal));
    // A pointer to a pointer to int, outermost first. The largest id in use is 500, so the three
    // get 501, 502 and 503, each referring to the next, and the last refers to 0 because nothing
    // follows it.
    CTypeList chain{CType(TypeKind::kPointer, 4, false), CType(TypeKind::kPointer, 4, false),
                    CType(*RD::ID2Type(500))};
    const CVType* first = RD::NewTempType(&chain);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, RD::ID2Type(501));
    EXPECT_EQ(RD::ID2Type(501)->GetRefType(), 502u);
    EXPECT_EQ(RD::ID2Type(502)->GetRefType(), 503u);
    EXPECT_EQ(RD::ID2Type(503)->GetRefType(), 0u);
    EXPECT_STREQ(RD::ID2Type(503)->GetName(), "int");
    EXPECT_EQ(RD::Name2Type("int"), RD::ID2Type(500));  // temporaries are named nowhere
    const CTypeList empty;
    EXPECT_EQ(RD::NewTempType(&empty), nullptr);

    // The cast holds only while the database in use is the in-memory one.
    auto* db = static_cast<CCppDBInMemory*>(GetCppDB());
    const CTypeList one{CType(TypeKind::kInt, 2, true)};
    // Filling up by the count, not by a fixed number of calls, reaches the limit whatever the
    // chain above has used.
    while (db->tempTypeCount() < CCppDBInMemory::kMaxTempTypes)
        ASSERT_NE(RD::NewTempType(&one), nullptr);
    EXPECT_EQ(RD::NewTempType(&one), nullptr);
    const std::size_t typeChunks = qel::core::debuginfo::entityPools().evaluatorTypes.chunkCount();
    EXPECT_GT(typeChunks, 0u);
    LD::Clear();
    // Temporary types live in a pool outside the database object, and Clear must empty that too.
    // Pointers such as first are dead from here on.
    EXPECT_EQ(qel::core::debuginfo::entityPools().evaluatorTypes.chunkCount(), 0u);
}

TEST_F(Writers, TemporaryTypeIdsDoNotWrapPastTheLargestId) {
    LD::AddFileScope("a.c", 0, 0xFF, 1);
    // With 0xFFFFFFFE taken, one id is left. The first of the two types would get 0xFFFFFFFF and
    // the second would wrap to 0, so the chain is refused as a whole.
    ASSERT_TRUE(LD::AddType("t", new CVBaseType(TypeKind::kInt, 2, true), 0xFFFFFFFEu, kScopeNone));
    const CTypeList two{CType(TypeKind::kInt, 2, true), CType(TypeKind::kInt, 2, true)};
    EXPECT_EQ(RD::NewTempType(&two), nullptr);
}

TEST_F(Writers, AUnitEnteredAgainUnderItsIdReplacesTheEarlierFileScope) {
    LD::AddFileScope("a.c", 0, 0xFF, 1);
    LD::EndScope();
    LD::AddFileScope("b.c", 0x100, 0x1FF, 1);
    std::uint32_t id = 0;
    const char* name = nullptr;
    ASSERT_EQ(RD::GetFirstCompUnit(&id, &name), 1);
    EXPECT_STREQ(name, "b.c");
    // The walk ends after one unit: "a.c" is gone from the list, not merely hidden behind "b.c".
    EXPECT_EQ(RD::GetNextCompUnit(&id, &name), 0);
}

// This test stands outside the fixture because it needs values set before Init and read after
// Clear.
TEST(DatabaseLifetime, InitClearsTheEntryPointFlagAndTheValuesOutliveTheDatabase) {
    LD::SetFormatType(3);
    LD::SetCrossType(15);
    LD::IsOnDemand(0);
    LD::OnDemandTempDir("/tmp/q");
    LD::VqName("Qelvar");
    LD::SetEntryPoint(0x1234);
    LD::Init();
    EXPECT_EQ(HaveEntryPoint(), 0);  // the entry point must come after Init
    SetEntryPoint(0x2000);
    EXPECT_EQ(RD::HaveEntryPoint(), 1);
    EXPECT_EQ(RD::GetEntryPoint(), 0x2000u);
    EXPECT_EQ(RD::IsEmpty(), 1);
    // On-demand mode is off, and the database reports no folder although one was set. The setting
    // itself is kept apart and is read back below.
    EXPECT_STREQ(GetCppDB()->GetTempDir(), "");
    LD::Clear();
    EXPECT_EQ(RD::GetFormatType(), 3);
    EXPECT_EQ(GetCrossType(), 15);
    EXPECT_STREQ(RD::OnDemandTempDir(), "/tmp/q");
    EXPECT_STREQ(RD::VqName(), "Qelvar");
    EXPECT_EQ(RD::GetEntryPoint(), 0x2000u);
    // Clear leaves these two values alone, so they are put back by hand for whatever test runs
    // next.
    LD::SetFormatType(0);
    LD::SetCrossType(0);
}

}  // namespace
