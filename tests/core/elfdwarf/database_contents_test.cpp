// What the DWARF 2 readers leave in the database for programs built by the
// system compilers, read back through the database's reader interface.
#include <gtest/gtest.h>

#include <cstring>

#include "core/api/cppdb.h"
#include "core/loaders/elf/elf_reader.h"
#include "elf_fixture.h"
#include "load_helpers.h"

namespace qel::test {
namespace {

// DWARF location operations: a fixed address, a constant added to the address at hand, and an
// offset from the function's frame base.
constexpr std::uint32_t kOpAddr = 0x03, kOpPlusUconst = 0x23, kOpFbreg = 0x91;

// Each test compiles a fixture, calls load itself and then questions the global database through
// RefDebugInfo. Expected addresses and sizes come from the symbol list of an external tool, not
// from the loader under test.
class DatabaseContentsTest : public ::testing::Test {
protected:
    void TearDown() override {
        LoadDebugInfo::Clear();
        core::SYMTAB_Clear();
        core::SRCLINE_Clear();
    }

    // Loads the program as the pipeline does, into a fresh database.
    void load(const std::filesystem::path& program) {
        // Cleared here as well as in TearDown because a test may load more than once.
        core::SYMTAB_Clear();
        core::SRCLINE_Clear();
        ASSERT_EQ(core::SRCLINE_Init(), 1);
        ASSERT_EQ(core::SYMTAB_Init(), 1);
        core::SYMTAB_SetObjectLocalMode(0);
        LoadDebugInfo::Init();
        // Read from the program file itself, so that symbol() has addresses that do not depend on
        // the loader's tables.
        symbols = toolSymbols(program);
        const auto bytes = readFileBytes(program);
        RecordingServices services;
        ASSERT_TRUE(core::loaders::Elf_LoadBytes(bytes, core::loaders::kFileTypeElfDwarf2, 1, services));
        // Ends the scopes still open after the read, before any test looks up names or addresses.
        LoadDebugInfo::EndAllScopes();
        ASSERT_EQ(core::SYMTAB_SortAll(), 1);
    }

    // Finds the match numbered which, counting from 0 in listing order. The count goes down only
    // on a match, as && stops early otherwise: with which = 1 the first same_name lowers it to 0
    // and the second is returned. When nothing matches it throws, which fails the test.
    const ToolSymbol& symbol(const std::string& name, int which = 0) const {
        for (const ToolSymbol& s : symbols)
            // A function's static is listed as name.N.
            if ((s.name == name || s.name.starts_with(name + ".")) && which-- == 0) return s;
        throw std::runtime_error("no symbol " + name);
    }

    // A missing type is reported but does not end the test, so the result can still be null.
    static const CVType* type(std::uint32_t id) {
        const CVType* t = RefDebugInfo::ID2Type(id);
        EXPECT_NE(t, nullptr) << std::hex << id;
        return t;
    }
    // The type under typedefs.
    static const CVType* plain(std::uint32_t id) {
        // Follows at most 16 typedefs, so a chain that loops back on itself cannot hang the test,
        // and stops at a null type. For g_small it takes three steps and ends at unsigned char.
        const CVType* t = type(id);
        for (int n = 0; t && t->GetKind() == TypeKind::kTypedef && n < 16; ++n) t = type(t->GetRefType());
        return t;
    }
    // The byte offset of a member: its location is one plus_uconst step.
    static std::uint32_t offsetOf(const CVVariable& member) {
        // The step count is checked before the first step is read. On a mismatch the result is
        // ~0u, which matches none of the offsets the tests expect.
        const CVLocationList& steps = *member.GetLocation();
        EXPECT_EQ(steps.size(), 1u) << member.GetName();
        if (steps.size() != 1) return ~0u;
        EXPECT_EQ(steps[0]->GetOp(), kOpPlusUconst);
        return steps[0]->GetOperand1();
    }
    // The same check for a variable with a fixed address, whose location is one address step.
    static std::uint32_t addressOf(const CVVariable& variable) {
        const CVLocationList& steps = *variable.GetLocation();
        EXPECT_EQ(steps.size(), 1u) << variable.GetName();
        if (steps.size() != 1) return ~0u;
        EXPECT_EQ(steps[0]->GetOp(), kOpAddr);
        return steps[0]->GetOperand1();
    }

    std::vector<ToolSymbol> symbols;
};

TEST_F(DatabaseContentsTest, StructuresUnionsBitFieldsAndArraysHaveTheirSizesAndMembers) {
    const auto program = fixtureProgram();
    if (!program) FAIL() << "no 32-bit C compiler here";
    load(*program);
    // Lookups by name depend on the current scope. The address of run selects main.c, where outer
    // is declared.
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(symbol("run").value));

    const CVType* outer = RefDebugInfo::Name2Type("outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetKind(), TypeKind::kStructure);
    // 8 bytes for in, 4 for u, 4 for the word shared by both bit fields, and 2 * 3 * 4 = 24 for
    // grid make 40.
    EXPECT_EQ(outer->GetSize(), 40u);
    const CVVariableList& members = *outer->GetMembers();
    ASSERT_EQ(members.size(), 5u);
    // kind and size describe the member's type once typedefs are removed. For an array, size is
    // the number of elements in that dimension, not bytes, so grid has 2.
    struct Expected {
        const char* name;
        std::uint32_t offset, kind, size;
        bool bitField;
        std::uint32_t bits;
    };
    // flag and mode have the same offset 12 because they share one 4-byte word; their widths, 1
    // and 3 bits, are in the last column.
    const Expected expected[] = {
        {"in", 0, TypeKind::kStructure, 8, false, 0}, {"u", 8, TypeKind::kUnion, 4, false, 0},
        {"flag", 12, TypeKind::kInt, 4, true, 1},     {"mode", 12, TypeKind::kInt, 4, true, 3},
        {"grid", 16, TypeKind::kArray, 2, false, 0},
    };
    // The member count was asserted to be 5, which keeps the index inside expected.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const CVVariable& m = *members[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(m.GetName(), expected[i].name);
        EXPECT_EQ(offsetOf(m), expected[i].offset);
        EXPECT_EQ(m.IsBitField(), expected[i].bitField);
        EXPECT_EQ(m.GetBitSize(), expected[i].bits);
        // The members must agree on their parent type; the id held by the first one is the
        // reference.
        EXPECT_EQ(m.GetParentType(), RefDebugInfo::Name2Type("outer") ? members[0]->GetParentType() : 0u);
        const CVType* t = plain(m.GetType());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetKind(), expected[i].kind);
        EXPECT_EQ(t->GetSize(), expected[i].size);
    }
    // The anonymous union's members, and the bit fields' unsigned type.
    const CVType* u = type(members[1]->GetType());
    // The union has no name to look up, so it is reached through the type of member u.
    ASSERT_EQ(u->GetMembers()->size(), 2u);
    EXPECT_EQ(plain(u->GetMembers()->at(1)->GetType())->GetKind(), TypeKind::kFloat);
    EXPECT_FALSE(plain(members[2]->GetType())->IsSigned());
    // int grid[2][3]: two dimension records, then int.
    const CVType* rows = type(members[4]->GetType());
    // Each dimension is a record of its own that refers to the next inner one, so following the
    // reference from the 2 rows gives the 3 columns, and from there int.
    const CVType* columns = type(rows->GetRefType());
    EXPECT_EQ(columns->GetKind(), TypeKind::kArray);
    EXPECT_EQ(columns->GetSize(), 3u);
    const CVType* element = type(columns->GetRefType());
    EXPECT_EQ(element->GetKind(), TypeKind::kInt);
    EXPECT_TRUE(element->IsSigned());
    EXPECT_STREQ(element->GetName(), "int");
}

TEST_F(DatabaseContentsTest, EnumeratorsTypedefChainsAndFunctionPointers) {
    const auto program = fixtureProgram();
    if (!program) FAIL() << "no 32-bit C compiler here";
    load(*program);
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(symbol("run").value));

    // enum colour { RED = -3, GREEN = 0, BLUE = 200 }: 200 comes in one byte.
    const CVVariable* colour = RefDebugInfo::Name2Vari("g_colour", kScopeGlobal);
    ASSERT_NE(colour, nullptr);
    // Uses type, not plain, so the variable must refer to the enumeration directly, without a
    // typedef between.
    const CVType* e = type(colour->GetType());
    EXPECT_EQ(e->GetKind(), TypeKind::kEnumeration);
    EXPECT_EQ(e->GetSize(), 4u);
    ASSERT_EQ(e->GetMembers()->size(), 3u);
    EXPECT_STREQ(e->GetMembers()->at(0)->GetName(), "RED");
    // The value is returned unsigned, so -3 reads as 0xFFFFFFFD until it is cast.
    EXPECT_EQ(static_cast<std::int32_t>(e->GetMembers()->at(0)->GetConstValue()), -3);
    EXPECT_EQ(e->GetMembers()->at(1)->GetConstValue(), 0u);
    // Taken as a signed byte, 200 would become 200 - 256 = -56, so this shows that the value was
    // not sign-extended.
    EXPECT_EQ(e->GetMembers()->at(2)->GetConstValue(), 200u);
    EXPECT_STREQ(e->GetEnumName(200), "BLUE");
    EXPECT_EQ(addressOf(*colour), symbol("g_colour").value);

    // small_t -> octet_t -> byte_t -> unsigned char.
    const CVVariable* small = RefDebugInfo::Name2Vari("g_small", kScopeGlobal);
    ASSERT_NE(small, nullptr);
    std::vector<std::string> chain;
    const CVType* t = type(small->GetType());
    // Walks the chain one typedef at a time instead of calling plain, because the name at each
    // step is to be compared. A null type ends the loop and is caught by the assertion after it.
    while (t && t->GetKind() == TypeKind::kTypedef) {
        chain.emplace_back(t->GetName());
        t = type(t->GetRefType());
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"small_t", "octet_t", "byte_t"}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetKind(), TypeKind::kChar);
    EXPECT_EQ(t->GetSize(), 1u);
    EXPECT_FALSE(t->IsSigned());

    // binop_t: a pointer to a function type returning int.
    const CVVariable* op = RefDebugInfo::Name2Vari("g_op", kScopeGlobal);
    ASSERT_NE(op, nullptr);
    // plain removes binop_t; the pointer has the 4 bytes of a 32-bit target.
    const CVType* pointer = plain(op->GetType());
    EXPECT_EQ(pointer->GetKind(), TypeKind::kPointer);
    EXPECT_EQ(pointer->GetSize(), 4u);
    // A function type keeps its result under GetReturnType, while the pointer reaches the function
    // type through GetRefType.
    const CVType* function = type(pointer->GetRefType());
    EXPECT_EQ(function->GetKind(), TypeKind::kFunction);
    EXPECT_EQ(type(function->GetReturnType())->GetKind(), TypeKind::kInt);
}

TEST_F(DatabaseContentsTest, FunctionsParametersStaticsAndScopesByAddress) {
    const auto program = fixtureProgram();
    if (!program) FAIL() << "no 32-bit C compiler here";
    load(*program);

    // Run without setting a scope, as lookup by address covers both units: other_value is in
    // other.c.
    for (const char* name : {"add", "counter", "run", "_start", "other_value"}) {
        SCOPED_TRACE(name);
        const ToolSymbol& s = symbol(name);
        // An address in the middle of the function shows that the whole range is searched, not
        // just the start.
        const CVFunction* f = RefDebugInfo::Addr2Func(s.value + s.size / 2);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->GetName(), name);
        EXPECT_EQ(f->GetLowAddr(), s.value);
        // The high address is the last byte of the function: one at 0x10000 with 0x20 bytes ends
        // at 0x1001f.
        EXPECT_EQ(f->GetHighAddr(), s.value + s.size - 1);
    }
    // External functions are global; the static add is known in its unit only.
    EXPECT_NE(RefDebugInfo::Name2Func("run", kScopeGlobal), nullptr);
    EXPECT_EQ(RefDebugInfo::Name2Func("add", kScopeGlobal), nullptr);

    // add is static and so has no global name; its address still finds it.
    const CVFunction* add = RefDebugInfo::Addr2Func(symbol("add").value);
    ASSERT_NE(add, nullptr);
    const CVVariableList& params = *add->GetParameters();
    ASSERT_EQ(params.size(), 2u);
    EXPECT_STREQ(params[0]->GetName(), "x");
    EXPECT_STREQ(params[1]->GetName(), "y");
    EXPECT_EQ(type(params[1]->GetType())->GetKind(), TypeKind::kInt);
    ASSERT_EQ(params[0]->GetLocation()->size(), 1u);
    // Parameters live in the stack frame, so their location is an offset from the frame base, not
    // an address.
    EXPECT_EQ(params[0]->GetLocation()->at(0)->GetOp(), kOpFbreg);
    EXPECT_EQ(type(add->GetReturnType())->GetKind(), TypeKind::kInt);

    // The static local of counter is in counter's scope, at its own address.
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(symbol("counter").value));
    EXPECT_STREQ(RefDebugInfo::GetCurrentFunc()->GetName(), "counter");
    // Without a scope argument the search starts from the current scope, here counter; asking for
    // global scope must not find the same variable.
    const CVVariable* calls = RefDebugInfo::Name2Vari("calls");
    ASSERT_NE(calls, nullptr);
    // The symbol list may carry this static as calls.N, a form that symbol() also accepts.
    EXPECT_EQ(addressOf(*calls), symbol("calls").value);
    EXPECT_EQ(RefDebugInfo::Name2Vari("calls", kScopeGlobal), nullptr);

    // The same file-static name in two units: each scope sees its own.
    std::set<std::uint32_t> statics{symbol("same_name", 0).value, symbol("same_name", 1).value};
    // The two statics must have different addresses, or the comparisons below could not tell them
    // apart.
    ASSERT_EQ(statics.size(), 2u);
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(symbol("run").value));
    EXPECT_TRUE(std::string(RefDebugInfo::GetCurrentFileName()).ends_with("main.c"));
    // Looked up while run is the current scope. After the switch to other_value, the same call
    // must give the record of other.c.
    const CVVariable* mine = RefDebugInfo::Name2Vari("same_name");
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(symbol("other_value").value));
    EXPECT_TRUE(std::string(RefDebugInfo::GetCurrentFileName()).ends_with("other.c"));
    const CVVariable* theirs = RefDebugInfo::Name2Vari("same_name");
    ASSERT_TRUE(mine && theirs);
    EXPECT_NE(addressOf(*mine), addressOf(*theirs));
    // Two different addresses, both in a set of two, mean that each lookup found one of the
    // statics and that none was missed.
    EXPECT_TRUE(statics.count(addressOf(*mine)) && statics.count(addressOf(*theirs)));
    EXPECT_EQ(RefDebugInfo::Name2Vari("same_name", kScopeGlobal), nullptr);
}

// Equal location steps are shared among variables; a reload, after the
// first load's steps went with their pool, must make its own again and not
// hand out the old ones.
TEST_F(DatabaseContentsTest, ParameterLocationsReadTheSameAfterAReload) {
    const auto program = fixtureProgram();
    if (!program) FAIL() << "no 32-bit C compiler here";
    // Copies the operations and operands out as values, because the records themselves do not
    // survive the Clear before the second load. The operand is cast because frame offsets can be
    // negative.
    const auto stepsOfAdd = [&] {
        std::vector<std::pair<std::uint32_t, std::int32_t>> steps;
        const CVFunction* add = RefDebugInfo::Addr2Func(symbol("add").value);
        EXPECT_NE(add, nullptr);
        if (!add) return steps;
        for (const CVVariable* p : *add->GetParameters())
            for (const CVLocation* step : *p->GetLocation())
                steps.emplace_back(step->GetOp(), static_cast<std::int32_t>(step->GetOperand1()));
        return steps;
    };
    load(*program);
    const auto first = stepsOfAdd();
    // Two parameters with one location step each.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].first, kOpFbreg);
    EXPECT_EQ(first[1].first, kOpFbreg);
    EXPECT_NE(first[0].second, first[1].second);  // x and y have frame slots of their own
    // load does not clear the debugging database, so this call is what drops the first load's
    // records and their shared steps.
    LoadDebugInfo::Clear();
    load(*program);
    EXPECT_EQ(stepsOfAdd(), first);
}

TEST_F(DatabaseContentsTest, ClassesKeepTheirBasesNestedTypesStaticsAndMemberFunctions) {
    const auto program = classFixtureProgram();
    if (!program) FAIL() << "no 32-bit C++ compiler here";
    load(*program);
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(symbol("_start").value));

    const CVType* derived = RefDebugInfo::Name2Type("Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->GetKind(), TypeKind::kClass);
    EXPECT_EQ(derived->GetSize(), 12u);
    const CVInheritInfoList& bases = *derived->GetBaseClasses();
    ASSERT_EQ(bases.size(), 2u);
    EXPECT_STREQ(type(bases[0]->GetBaseType())->GetName(), "Base");
    // 1 is DWARF's code for public access.
    EXPECT_EQ(bases[0]->GetAccessibility(), 1u);
    EXPECT_STREQ(type(bases[1]->GetBaseType())->GetName(), "Other");
    // Private by the class's default: the entry names no accessibility.
    EXPECT_EQ(bases[1]->GetAccessibility(), 0u);
    ASSERT_EQ(bases[1]->GetLocation()->size(), 1u);
    // A base's location gives its place inside the derived object, so Other begins at byte 4.
    EXPECT_EQ(bases[1]->GetLocation()->at(0)->GetOperand1(), 4u);
    EXPECT_NE(RefDebugInfo::FindInheritInfo(derived, "Base"), nullptr);

    // Nested is a member type of Derived, not a type of the unit.
    const std::uint32_t nested = derived->FindMemberType("Nested");
    // The result is a type id, with 0 for a name that is not found; type() turns it into a record.
    ASSERT_NE(nested, 0u);
    EXPECT_EQ(type(nested)->GetSize(), 1u);
    // The unit-wide lookup must fail, or a nested type could be mistaken for a type of the same
    // name at file level.
    EXPECT_EQ(RefDebugInfo::Name2Type("Nested"), nullptr);

    // The static member's definition is registered under its qualified name
    // in its unit.
    const CVVariable* count = RefDebugInfo::Name2Vari("Derived::count");
    ASSERT_NE(count, nullptr);
    // The database knows the variable by its C++ name, while the ELF symbol table lists the
    // mangled one; both must lead to the same address.
    EXPECT_EQ(addressOf(*count), symbol("_ZN7Derived5countE").value);

    // The out-of-class definition of sum: the declaration's name and class,
    // its own range and parameters (this first, marked artificial).
    EXPECT_NE(derived->FindMemberFunction("sum"), 0u);
    // The mangled name of the const member function Derived::sum(int).
    const ToolSymbol& sumSymbol = symbol("_ZNK7Derived3sumEi");
    const CVFunction* sum = RefDebugInfo::Addr2Func(sumSymbol.value);
    ASSERT_NE(sum, nullptr);
    EXPECT_STREQ(sum->GetName(), "sum");
    // Compares pointers: the class id stored with the function must lead to the very record that
    // the lookup by name gave.
    EXPECT_EQ(type(sum->GetClassType()), derived);
    EXPECT_EQ(sum->GetHighAddr(), sumSymbol.value + sumSymbol.size - 1);
    // The implicit this counts as a parameter, so sum(int) has two.
    ASSERT_EQ(sum->GetParameters()->size(), 2u);
    EXPECT_STREQ(sum->GetParameters()->at(0)->GetName(), "this");
    EXPECT_TRUE(sum->GetParameters()->at(0)->IsArtificial());
    EXPECT_STREQ(sum->GetParameters()->at(1)->GetName(), "x");

    // A variadic function ends its parameters with the unspecified one.
    const CVFunction* variadic = RefDebugInfo::Addr2Func(symbol("_Z8variadiciz").value);
    ASSERT_NE(variadic, nullptr);
    // One named int and the entry that stands for the ellipsis make two.
    ASSERT_EQ(variadic->GetParameters()->size(), 2u);
    EXPECT_EQ(type(variadic->GetParameters()->at(1)->GetType())->GetKind(), TypeKind::kUnspecifiedParameters);
}

}  // namespace
}  // namespace qel::test
