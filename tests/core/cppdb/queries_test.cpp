// Look-ups of the program the fixture entered, asked once through the
// RefDebugInfo:: forwarders and once through the object GetCppDB hands out;
// both must give the record stored under the expected id.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/type_kind.h"
#include "debug_program_fixture.h"

namespace {

// Checks look-ups, overload choice and iterations against records fetched by id, comparing
// pointers rather than contents. Most single look-ups are rows of a table: a row may set the
// current scope, then runs its query through both routes and expects the same record from each.
// The current scope and the running iteration are state kept between calls, so the order of calls
// matters within a test. The last tests do without the fixture class and create or clear the
// database themselves.
enum class Rec { None, Var, Func, Type };

// The kind travels with the id because variables, functions and types are fetched by different
// calls, so a number alone would not say which record is meant.
struct Expect {
    Rec kind;
    std::uint32_t id;
};
constexpr Expect var(std::uint32_t id) { return {Rec::Var, id}; }
constexpr Expect func(std::uint32_t id) { return {Rec::Func, id}; }
constexpr Expect type(std::uint32_t id) { return {Rec::Type, id}; }
constexpr Expect none{Rec::None, 0};

// Resolves the id at the moment of the call, so the table can hold plain ids instead of pointers.
// An expectation of none ends in the default branch and gives null, which is also what a query
// that finds nothing returns.
const void* record(Expect e) {
    switch (e.kind) {
        case Rec::Var: return RefDebugInfo::ID2Vari(e.id);
        case Rec::Func: return RefDebugInfo::ID2Func(e.id);
        case Rec::Type: return RefDebugInfo::ID2Type(e.id);
        default: return nullptr;
    }
}

struct Query {
    const char* what;
    // With 0 the scope is not reset: the row runs under whatever scope an earlier row set, so use
    // 0 only for queries whose answer does not depend on it.
    std::uint32_t at;  // address the current scope is set to; 0 for none
    // BOTH fills this member and the next with two lambdas, so the query runs when the test calls
    // them, after the scope is set, and not while the table is built.
    std::function<const void*()> viaExports;
    std::function<const void*(CCppDB&)> viaObject;
    Expect expected;
};

// One expression, asked both ways.
#define BOTH(expr)                                                          \
    [] { return static_cast<const void*>(RefDebugInfo::expr); },            \
        [](CCppDB& db) { return static_cast<const void*>(db.expr); }

// scopeName is not set here and keeps the value a new CParameter has.
const CParameter param(const char* typeName, std::vector<std::uint32_t> kinds, bool isSigned) {
    CParameter p;
    p.typeName = typeName;
    p.kinds = std::move(kinds);
    p.isSigned = isSigned;
    return p;
}

// These lists live at namespace scope because the lambdas made by BOTH capture nothing and could
// not take the address of a local list.
const CParameterList kIntArg{param("int", {3}, true)};
const CParameterList kCharArg{param("unsigned char", {2}, false)};
// Same type name and sign as kIntArg, with only the extra 20 in front, so a different answer for
// the two lists can come from the kinds alone.
const CParameterList kPtrArg{param("int", {20, 3}, true)};

// The same name is asked from several addresses to show which scope wins. For example "counter"
// gives kLocalCounter at 0x1025, kHelperLocal at 0x1250 and the global kCounter at 0x2010, where
// no local or static hides it.
std::vector<Query> queries() {
    using namespace ids;
    return {
        {"innermost i shadows the block's i", 0x1025, BOTH(Name2Vari("i")), var(kInnerI)},
        {"block's i outside the inner block", 0x1050, BOTH(Name2Vari("i")), var(kI)},
        {"local counter shadows the global", 0x1025, BOTH(Name2Vari("counter")),
         var(kLocalCounter)},
        {"global counter from the other unit", 0x2010, BOTH(Name2Vari("counter")),
         var(kCounter)},
        {"static cache of main.c", 0x1025, BOTH(Name2Vari("cache")), var(kCache)},
        {"static cache of Util.c", 0x2010, BOTH(Name2Vari("cache")), var(kUtilCache)},
        {"global scope kind skips the locals", 0x1025, BOTH(Name2Vari("counter", kScopeGlobal)),
         var(kCounter)},
        {"file kind finds the unit's static", 0x1025, BOTH(Name2Vari("cache", kScopeFile)),
         var(kCache)},
        {"\"::\" scope name is the global table", 0x1025, BOTH(Name2Vari("counter", "::")),
         var(kCounter)},
        {"static member through its class", 0x1025, BOTH(Name2Vari("count", "Derived::")),
         var(kCount)},
        {"non-static member is not a variable", 0x1025, BOTH(Name2Vari("field", "Derived::")),
         none},
        // Function scopes are indexed side by side: the search stops at the
        // first that holds the address, the enclosing function.
        {"address in a nested function finds its holder first", 0x1250,
         BOTH(Name2Vari("counter")), var(kHelperLocal)},
        {"locals of another function are not seen", 0x2010, BOTH(Name2Vari("argc")), none},
        {"null name", 0x1025, BOTH(Name2Vari(static_cast<const char*>(nullptr))), none},
        {"function by name in the unit table", 0, BOTH(Name2Func("helper", kMainUnit)),
         func(kHelper)},
        {"function of another unit by unit id", 0, BOTH(Name2Func("helper", kUtilUnit)), none},
        {"global function from the other unit", 0x2010, BOTH(Name2Func("main")), func(kMain)},
        {"static function is file-local", 0x2010, BOTH(Name2Func("helper")), none},
        {"overload chosen by its parameter", 0, BOTH(Name2Func("get", &kIntArg, "Derived::")),
         func(kGet)},
        {"member function through its class", 0, BOTH(Name2Func("get", "Derived::")),
         func(kGet)},
        {"first defined f whatever its parameters", 0, BOTH(Name2FuncNoParens("f")),
         func(kFInt)},
        {"a parameter list matches up to the parenthesis", 0,
         BOTH(Name2FuncNoParens("f(char)")), func(kFInt)},
        {"function at an address, smallest id first", 0, BOTH(Addr2Func(0x1300)), func(kGet)},
        {"no function between two functions", 0, BOTH(Addr2Func(0x11F0)), none},
        {"type in the unit or globally", 0x1025, BOTH(Name2Type("u8")), type(kU8)},
        {"nested type of a class", 0, BOTH(Name2Type("Inner", "Derived::")), type(kInner)},
        {"no local kind for types", 0x1025, BOTH(Name2Type("int", kScopeLocal)), none},
        {"direct base by name", 0, BOTH(FindBaseType(RefDebugInfo::ID2Type(kDerived), "Base::")),
         type(kBase)},
        {"the class itself counts as its base", 0,
         BOTH(FindBaseType(RefDebugInfo::ID2Type(kDerived), "Derived")), type(kDerived)},
        {"member by name", 0, BOTH(Type2MemVari(RefDebugInfo::ID2Type(kDerived), "field")),
         var(kField)},
        {"record stored under an id without name", 0, BOTH(ID2Type(kIntPtr)), type(kIntPtr)},
    };
}

class Queries : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so records one test adds to the
    // program are not seen by the next.
    DebugProgram program;
};

TEST_F(Queries, GiveTheExpectedRecordThroughBothRoutes) {
    CCppDB* db = GetCppDB();
    ASSERT_NE(db, nullptr);
    for (const Query& q : queries()) {
        SCOPED_TRACE(q.what);
        if (q.at) {
            // A failed ASSERT leaves the whole test, not just this row, so the remaining rows
            // would not run under a wrong scope.
            ASSERT_TRUE(RefDebugInfo::SetCurrentScope(q.at));
        }
        const void* expected = record(q.expected);
        // Without this check a wrong id in the table would make the expected pointer null, and a
        // query that finds nothing would then pass.
        if (q.expected.kind != Rec::None) {
            ASSERT_NE(expected, nullptr);
        }
        EXPECT_EQ(q.viaExports(), expected);
        EXPECT_EQ(q.viaObject(*db), expected);
    }
}

TEST_F(Queries, OverloadsAreChosenByParameterKindsAndTypeName) {
    using namespace ids;
    // The member overloads sit in a class; add one per parameter list.
    auto* byInt = makeFunction(0x3000, 0x30FF);
    // Reuses main's argc as the parameter; it already has an id, whereas the new charParam below
    // must be entered on its own.
    byInt->AppendParameter(LoadDebugInfo::id2vari(kArgc));
    // The ids 120 to 122 must stay unused by the fixture's program, since the results below are
    // compared with what is stored under them.
    ASSERT_TRUE(LoadDebugInfo::AddMemberFunction("put", byInt, 120, kDerived));
    auto* byChar = makeFunction(0x3100, 0x31FF);
    auto* charParam = makeVariable(kU8);
    byChar->AppendParameter(charParam);
    ASSERT_TRUE(LoadDebugInfo::AddMemberFunction("put", byChar, 121, kDerived));
    // A parameter is an ordinary variable record, so it is entered too, under its own id 122 and
    // with no scope to be found in by name.
    ASSERT_TRUE(LoadDebugInfo::AddVariable("c", charParam, 122, kScopeNone));

    EXPECT_EQ(RefDebugInfo::Name2Func("put", &kIntArg, "Derived::"), RefDebugInfo::ID2Func(120));
    // The typedef u8 is passed over on the way to the kind, but the name
    // compared is the parameter type's own.
    const CParameterList u8Arg{param("u8", {2}, false)};
    EXPECT_EQ(RefDebugInfo::Name2Func("put", &u8Arg, "Derived::"), RefDebugInfo::ID2Func(121));
    // kIntArg, with the same name "int", found function 120 above; the kinds {20, 3} instead of
    // {3} are what rules it out here.
    EXPECT_EQ(RefDebugInfo::Name2Func("put", &kPtrArg, "Derived::"), nullptr);
    // Kind 2 and the missing sign agree with u8Arg, which matched; only the name "unsigned char"
    // differs from the parameter's "u8", and that is enough to refuse it.
    EXPECT_EQ(RefDebugInfo::Name2Func("put", &kCharArg, "Derived::"), nullptr);
}

TEST_F(Queries, IterationsListEachScopeKindInOrderAndStayEndedAfterTheLast) {
    using namespace ids;
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x1025));
    std::vector<const CVVariable*> seen;
    for (const CVVariable* v = RefDebugInfo::FirstVari(); v; v = RefDebugInfo::NextVari())
        seen.push_back(v);
    // The order runs from the innermost block outwards: inner block, outer block, function, file,
    // global. Unlike a look-up by name, the listing hides nothing, so both variables named i and
    // both named counter appear.
    const std::vector<const CVVariable*> expected{
        RefDebugInfo::ID2Vari(kInnerI), RefDebugInfo::ID2Vari(kI),
        RefDebugInfo::ID2Vari(kArgc), RefDebugInfo::ID2Vari(kLocalCounter),
        RefDebugInfo::ID2Vari(kCache), RefDebugInfo::ID2Vari(kCounter)};
    EXPECT_EQ(seen, expected);
    // Asked twice because an ended iteration must stay ended and not start over on a further call.
    EXPECT_EQ(RefDebugInfo::NextVari(), nullptr);
    EXPECT_EQ(RefDebugInfo::NextVari(), nullptr);

    // A global f is named in its unit too, so the unit-wide listing of f
    // gives it twice: once from the unit, once from the program.
    std::vector<const CVFunction*> fs;
    for (const CVFunction* f = RefDebugInfo::Name2Func("main"); f; f = RefDebugInfo::NextFunc())
        fs.push_back(f);
    EXPECT_EQ(fs, (std::vector<const CVFunction*>{RefDebugInfo::ID2Func(kMain),
                                                  RefDebugInfo::ID2Func(kMain)}));

    std::vector<std::string> types;
    for (const CVType* t = RefDebugInfo::FirstType(kScopeGlobal); t; t = RefDebugInfo::NextType())
        types.push_back(t->GetName());
    // The names come in character order, capitals first, and "u8" stands before "unsigned char"
    // because '8' sorts below 'n'. The nested Inner is missing, as it is reached through its
    // class.
    EXPECT_EQ(types, (std::vector<std::string>{"Base", "Derived", "int", "u8", "unsigned char"}));
    EXPECT_EQ(RefDebugInfo::FirstType(kScopeLocal), nullptr);

    std::vector<const CVVariable*> statics;
    for (const CVVariable* v = RefDebugInfo::FirstVari("Derived::"); v; v = RefDebugInfo::NextVari())
        statics.push_back(v);
    // The non-static member field is left out, in line with the table row where looking it up as a
    // variable gives nothing.
    EXPECT_EQ(statics, std::vector<const CVVariable*>{RefDebugInfo::ID2Vari(kCount)});

    std::vector<const CVFunction*> defined;
    for (const CVFunction* f = RefDebugInfo::Name2FuncNoParens("f"); f; f = RefDebugInfo::NextFunc())
        defined.push_back(f);
    // NextFunc carries on the search begun last, here the one that ignores parameters, so both
    // overloads of f follow each other.
    EXPECT_EQ(defined, (std::vector<const CVFunction*>{RefDebugInfo::ID2Func(kFInt),
                                                       RefDebugInfo::ID2Func(kFChar)}));
}

TEST_F(Queries, AStartThatGivesNothingAtOnceLeavesTheRunningIterationAlone) {
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x1025));
    const CVVariable* first = RefDebugInfo::FirstVari(kScopeGlobal);
    ASSERT_NE(first, nullptr);
    // A null name and, below, an unknown class are two starts that end before any iteration is set
    // up.
    EXPECT_EQ(RefDebugInfo::Name2Func(nullptr, kScopeGlobal), nullptr);
    EXPECT_EQ(RefDebugInfo::FirstVari("NoSuchClass::"), nullptr);
    EXPECT_EQ(RefDebugInfo::NextVari(), nullptr);  // counter was the only global variable
}

TEST_F(Queries, UnitsAndTheirSourceNamesAndFunctions) {
    std::uint32_t id = 0;
    const char* name = nullptr;
    std::vector<std::string> units;
    // Each call fills id and name before the body reads them, and a result of 0 means that nothing
    // further was delivered.
    for (int more = RefDebugInfo::GetFirstCompUnit(&id, &name); more;
         more = RefDebugInfo::GetNextCompUnit(&id, &name))
        units.push_back(std::to_string(id) + ":" + name);
    EXPECT_EQ(units, (std::vector<std::string>{"1:main.c", "2:Util.c"}));
    EXPECT_EQ(RefDebugInfo::GetNextCompUnit(&id, &name), 0);

    std::vector<std::string> sources;
    // GetNextSrcName is given no unit; it goes on in the one GetFirstSrcName was started with.
    for (int more = RefDebugInfo::GetFirstSrcName(ids::kMainUnit, &name); more;
         more = RefDebugInfo::GetNextSrcName(&name))
        sources.push_back(name);
    // The names are not sorted: "main.c" comes before "defs.h".
    EXPECT_EQ(sources, (std::vector<std::string>{"main.c", "defs.h"}));
    EXPECT_EQ(RefDebugInfo::GetNextSrcName(&name), 0);
    EXPECT_EQ(RefDebugInfo::GetFirstSrcName(99, &name), 0);

    std::vector<std::uint32_t> functions;
    std::uint32_t fid = 0;
    for (int more = RefDebugInfo::GetFirstFunc(ids::kUtilUnit, &fid); more;
         more = RefDebugInfo::GetNextFunc(&fid))
        functions.push_back(fid);
    EXPECT_EQ(functions, std::vector<std::uint32_t>{ids::kUtil});

    // The unit is stored as "Util.c", so this match shows that case is ignored.
    EXPECT_EQ(RefDebugInfo::Name2CompUnitID("UTIL.C", &id), 1);
    EXPECT_EQ(id, ids::kUtilUnit);
    EXPECT_EQ(RefDebugInfo::Name2CompUnitID("none.c", &id), 0);
    EXPECT_EQ(IsTypedef("u8"), 1);
    EXPECT_EQ(IsTypedef("int"), 0);
    EXPECT_EQ(IsTypedefFromNamespace("u8", "::"), 1);
}

TEST(QueriesWithoutDatabase, AnswerNothing) {
    // Clearing first makes the test independent of a database that an earlier test in the same
    // process may have left.
    LoadDebugInfo::Clear();
    LoadDebugInfo::Clear();  // twice is harmless
    EXPECT_EQ(GetCppDB(), nullptr);
    // With no database the answer is 0, not 1: IsEmpty gives 1 only when a database exists and
    // holds nothing, as the next test shows.
    EXPECT_EQ(RefDebugInfo::IsEmpty(), 0);
    EXPECT_EQ(RefDebugInfo::Name2Vari("x"), nullptr);
    EXPECT_FALSE(RefDebugInfo::SetCurrentScope(0x1000));
    EXPECT_FALSE(LoadDebugInfo::AddSrcName("a.c"));
    // Has no result to compare; the call only has to return when there is no scope and no
    // database.
    LoadDebugInfo::EndScope();
}

TEST(QueriesOfAFreshDatabase, FindNothing) {
    LoadDebugInfo::Init();
    EXPECT_EQ(RefDebugInfo::IsEmpty(), 1);
    std::uint32_t id = 0;
    const char* name = nullptr;
    EXPECT_EQ(RefDebugInfo::GetFirstCompUnit(&id, &name), 0);
    EXPECT_EQ(RefDebugInfo::FirstVari(), nullptr);
    // No iteration was ever started here, so there is nothing to continue and the result is null.
    EXPECT_EQ(RefDebugInfo::NextFunc(), nullptr);
    EXPECT_EQ(RefDebugInfo::Addr2Func(0), nullptr);
    EXPECT_FALSE(RefDebugInfo::SetCurrentScope(0));
    // No DebugProgram is there to clean up, so the database made by Init has to be removed by
    // hand.
    LoadDebugInfo::Clear();
}

}  // namespace

namespace {

TEST(QueriesOfBrokenInput, ATypedefThatRefersToItselfEndsTheOverloadMatch) {
    DebugProgram program;
    auto* loop = new CVModifierType;
    loop->SetKind(TypeKind::kTypedef);
    // The type refers to 77, the id it is entered under on the next line, so following the typedef
    // leads from 77 to 77 without reaching a real kind.
    loop->SetRefType(77);
    ASSERT_TRUE(LoadDebugInfo::AddType("loop", loop, 77, kScopeNone));
    auto* f = makeFunction(0x3000, 0x30FF);
    auto* p = makeVariable(77);
    f->AppendParameter(p);
    ASSERT_TRUE(LoadDebugInfo::AddVariable("p", p, 78, kScopeNone));
    ASSERT_TRUE(LoadDebugInfo::AddMemberFunction("spin", f, 79, ids::kDerived));
    CParameter wanted;
    wanted.typeName = "loop";
    // The name "loop" agrees with the parameter's type, so the match depends on the kind. No kind
    // 3 is ever reached behind the typedef, and the search has to give up with null instead of
    // circling.
    wanted.kinds = {3};
    const CParameterList list{wanted};
    EXPECT_EQ(RefDebugInfo::Name2Func("spin", &list, "Derived::"), nullptr);
}

}  // namespace
