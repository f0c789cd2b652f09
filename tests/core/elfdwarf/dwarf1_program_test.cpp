// The builder's DWARF 1.1 program loaded through the ELF reader with file
// type 2: every handler's records, the scopes, the pending members and
// the lines with an include switch, the same in both byte orders.
#include "dwarf1_load.h"

namespace qel::test::dwarf1 {
namespace {

// Checks the records that loading the builder's two-unit program leaves behind. loadProgram builds
// the sections, keeps the entry offsets in `ids` and runs the reader; the tests then fetch types,
// functions and variables from the global tables by those offsets, and scopes and source switches
// from the recording database. Types, functions and variables are looked up separately, so one
// offset can name both an enumeration and its first enumerator. The tables outlive a load, so a
// second load in one test needs reset() first.
constexpr std::uint32_t kInt = 0x07, kChar = 0x01, kVoid = 0x14, kLongLong = 0x20;
// Locations are compared as DWARF 2 operations, whatever atoms the fixture wrote. The base
// register forms start at 0x70, so register 14 gives 0x70 + 14 = 0x7e.
constexpr std::uint32_t kBreg14 = 0x7e, kConst4u = 0x0c, kPlus = 0x22, kAddr = 0x03;

// Copies the list into plain values, because its elements are pointers and comparing those would
// compare addresses. The order of the steps is kept and counts in the comparison.
std::vector<Step> steps(const CVLocationList* list) {
    std::vector<Step> out;
    for (const CVLocation* s : *list) out.push_back({s->GetOp(), s->GetOperand1(), s->GetOperand2(), s->GetOperandCount()});
    return out;
}

std::vector<std::string> names(const CVVariableList& list) {
    std::vector<std::string> out;
    for (const CVVariable* v : list) out.emplace_back(v->GetName());
    return out;
}

// The lookups return references, and an ASSERT macro works only in a function returning void, so
// they throw on a missing id. GoogleTest by default reports the exception as a failure of that
// test, with the id in the message.
class Dwarf1ProgramTest : public Dwarf1Test {
protected:
    void loadProgram(ByteOrder order) {
        const Dwarf1Parts parts = dwarf1Program(order, &ids);
        // Ids in this program are offsets into .debug or the small codes of fundamental types, so
        // the section's size is a sufficient upper bound for dumpDatabase.
        debugSize = static_cast<std::uint32_t>(parts.debug.size());
        const LoadOutcome out = load(order, parts);
        ASSERT_TRUE(out.ok) << out.error << ' ' << out.text;
    }
    static const CVType& type(std::uint32_t id) {
        const CVType* t = RefDebugInfo::ID2Type(id);
        if (!t) throw std::runtime_error("no type " + std::to_string(id));
        return *t;
    }
    static const CVFunction& func(std::uint32_t id) {
        const CVFunction* f = RefDebugInfo::ID2Func(id);
        if (!f) throw std::runtime_error("no function " + std::to_string(id));
        return *f;
    }
    static const CVVariable& vari(std::uint32_t id) {
        const CVVariable* v = RefDebugInfo::ID2Vari(id);
        if (!v) throw std::runtime_error("no variable " + std::to_string(id));
        return *v;
    }

    ProgramIds ids{};
    std::uint32_t debugSize = 0;
};

TEST_F(Dwarf1ProgramTest, BothByteOrdersGiveTheSameDatabase) {
    loadProgram(ByteOrder::Little);
    const std::string little = dumpDatabase(debugSize);
    // Without this the second load would meet the first one's records in the global tables, and
    // the comparison would prove nothing.
    reset();
    loadProgram(ByteOrder::Big);
    const std::string big = dumpDatabase(debugSize);
    // Guards against two empty or nearly empty dumps, which would also be equal.
    EXPECT_GT(little.size(), 2000u);
    EXPECT_EQ(little, big);
}

TEST_F(Dwarf1ProgramTest, UnitsOpenTheirFileScopesAndEveryScopeCloses) {
    loadProgram(ByteOrder::Little);
    ASSERT_EQ(database.files.size(), 2u);
    EXPECT_EQ(database.files[0].name, "c:\\work\\main.c");
    // The first unit sits at offset 0 but is reported under id 1; the second one keeps its offset
    // as its id.
    EXPECT_EQ(database.files[0].unitId, 1u);
    EXPECT_EQ(database.files[0].low, 0x1000u);
    // High addresses in DWARF are exclusive while the database holds the last address, so 0x1100
    // becomes 0x10ff.
    EXPECT_EQ(database.files[0].last, 0x10ffu);
    // AT_low_pc = AT_high_pc = 0 is no range, not every address.
    EXPECT_EQ(database.files[1].name, "other.c");
    EXPECT_EQ(database.files[1].unitId, ids.unit2);
    EXPECT_EQ(database.files[1].low, 1u);
    EXPECT_EQ(database.files[1].last, 0u);
    // The lexical block is the one sub-scope. The inlined instance at 0x1050 has a range too but
    // does not appear here.
    ASSERT_EQ(database.subScopes.size(), 1u);
    EXPECT_EQ(database.subScopes[0].low, 0x1030u);
    EXPECT_EQ(database.subScopes[0].last, 0x103fu);
    // Both counters are needed: the first finds a scope left open, the second an end that had no
    // scope to close.
    EXPECT_EQ(database.open, 0u);
    EXPECT_EQ(database.endsWithoutScope, 0u);
    EXPECT_EQ(type(kLongLong).GetSize(), 8u);
    EXPECT_STREQ(type(kVoid).GetName(), "void");
}

TEST_F(Dwarf1ProgramTest, MembersDefinedBeforeTheirClassJoinItAtTheUnitsEnd) {
    loadProgram(ByteOrder::Big);
    const CVType& point = type(ids.point);
    EXPECT_EQ(point.GetKind(), TypeKind::kClass);
    EXPECT_EQ(point.GetSize(), 8u);
    // The static member origin is absent; it is checked below as a variable with a qualified name
    // and a fixed address.
    EXPECT_EQ(names(*point.GetMembers()), (std::vector<std::string>{"x", "flags"}));
    EXPECT_EQ(point.FindMemberFunction("get"), ids.getFn);
    EXPECT_EQ(point.FindMemberType("Color"), ids.color);

    const CVFunction& get = func(ids.getFn);
    EXPECT_EQ(get.GetClassType(), ids.point);
    EXPECT_EQ(get.GetAccessibility(), 1u);
    EXPECT_TRUE(get.IsExternal());
    EXPECT_EQ(names(*get.GetParameters()), (std::vector<std::string>{"this"}));
    // The pointer has no entry of its own: it is the record made from the modifier in the type
    // attribute of `this`, and it refers on to Point.
    const CVType& thisType = type(vari(ids.getThis).GetType());
    EXPECT_EQ(thisType.GetKind(), TypeKind::kPointer);
    EXPECT_EQ(thisType.GetRefType(), ids.point);

    EXPECT_STREQ(vari(ids.origin).GetName(), "Point::origin");
    EXPECT_EQ(steps(vari(ids.origin).GetLocation()), (std::vector<Step>{{kAddr, 0x2000, 0, 1}}));

    const CVVariable& flags = vari(ids.pointFlags);
    EXPECT_TRUE(flags.IsBitField());
    EXPECT_EQ(flags.GetBitOffset(), 3u);
    EXPECT_EQ(flags.GetBitSize(), 5u);
    EXPECT_EQ(steps(flags.GetLocation()), (std::vector<Step>{{kConst4u, 4, 0, 1}, {kPlus, 0, 0, 0}}));
    EXPECT_FALSE(vari(ids.pointX).IsBitField());
    EXPECT_EQ(vari(ids.pointX).GetAccessibility(), 1u);
}

TEST_F(Dwarf1ProgramTest, EnumeratorsInheritanceAndDerivedTypes) {
    loadProgram(ByteOrder::Little);
    const CVType& color = type(ids.color);
    EXPECT_EQ(color.GetKind(), TypeKind::kEnumeration);
    EXPECT_EQ(color.GetParentType(), ids.point);
    // The first enumerator shares the enumeration's id, as a variable record beside the type
    // record. The next one's id is moved on by the size of the first list element, 4 + 4 = 8.
    EXPECT_EQ(vari(ids.color).GetConstValue(), 0u);
    EXPECT_STREQ(vari(ids.color).GetName(), "RED");
    // 4 value bytes and "RED" with its NUL before GREEN.
    EXPECT_STREQ(vari(ids.color + 8).GetName(), "GREEN");
    EXPECT_EQ(vari(ids.color + 8).GetConstValue(), 1u);
    EXPECT_EQ(vari(ids.color + 8).GetParentType(), ids.color);

    const CVInheritInfoList& bases = *type(ids.derived).GetBaseClasses();
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0]->GetBaseType(), ids.base);
    EXPECT_EQ(bases[0]->GetAccessibility(), 1u);
    EXPECT_EQ(bases[0]->GetVirtuality(), 1u);
    EXPECT_EQ(steps(bases[0]->GetLocation()), (std::vector<Step>{{kConst4u, 0, 0, 1}, {kPlus, 0, 0, 0}}));

    const CVType& grid = type(ids.grid);
    EXPECT_STREQ(grid.GetName(), "grid");
    EXPECT_EQ(grid.GetKind(), TypeKind::kArray);
    // Bounds 0..1 are inclusive, giving 1 - 0 + 1 = 2 elements. The array refers to its second
    // dimension, and that one to int, so dimensions form a chain.
    EXPECT_EQ(grid.GetCount(), 2u);
    EXPECT_EQ(grid.GetStride(), 4u);
    EXPECT_EQ(grid.GetRefType(), ids.gridDim2);
    EXPECT_EQ(type(ids.gridDim2).GetCount(), 3u);
    EXPECT_EQ(type(ids.gridDim2).GetRefType(), kInt);

    EXPECT_EQ(type(ids.charPtr).GetKind(), TypeKind::kPointer);
    EXPECT_EQ(type(ids.charPtr).GetRefType(), ids.constChar);
    EXPECT_EQ(type(ids.constChar).GetKind(), TypeKind::kConst);
    EXPECT_EQ(type(ids.constChar).GetRefType(), kChar);
    EXPECT_EQ(RefDebugInfo::Name2Type("PCSTR"), &type(ids.pcstr));
    EXPECT_EQ(type(ids.pcstr).GetRefType(), ids.charPtr);
    EXPECT_EQ(type(ids.pm).GetKind(), TypeKind::kPointerToMember);
    EXPECT_EQ(type(ids.pm).GetRefType(), kInt);
    EXPECT_EQ(type(ids.pm).GetMemberClass(), ids.point);
    EXPECT_EQ(type(ids.fnType).GetKind(), TypeKind::kFunction);
    EXPECT_EQ(type(ids.fnType).GetReturnType(), kInt);
    // A function type's parameters are not variables.
    for (std::uint32_t id = ids.fnType; id < ids.sq; ++id) EXPECT_EQ(RefDebugInfo::ID2Vari(id), nullptr) << id;
}

TEST_F(Dwarf1ProgramTest, FunctionsParametersLocalsAndTheInlinedInstance) {
    loadProgram(ByteOrder::Big);
    const CVFunction& main = func(ids.mainFn);
    EXPECT_EQ(main.GetLowAddr(), 0x1020u);
    EXPECT_EQ(main.GetHighAddr(), 0x107fu);
    EXPECT_EQ(main.GetReturnType(), kInt);
    EXPECT_EQ(names(*main.GetParameters()), (std::vector<std::string>{"argc", "argv"}));
    EXPECT_EQ(RefDebugInfo::Name2Func("main"), &main);
    EXPECT_EQ(steps(vari(ids.argc).GetLocation()), (std::vector<Step>{{kBreg14, 8, 0, 1}}));
    const std::uint32_t argvType = vari(ids.argv).GetType();
    // Each modifier has its own byte and id. The outer pointer is the byte just before the inner
    // one, and the chain runs outer pointer, inner pointer, char.
    EXPECT_EQ(argvType, ids.argvInner - 1);
    EXPECT_EQ(type(argvType).GetRefType(), ids.argvInner);
    EXPECT_EQ(type(ids.argvInner).GetRefType(), kChar);
    EXPECT_EQ(steps(vari(ids.count).GetLocation()), (std::vector<Step>{{kBreg14, 0xFFFFFFFC, 0, 1}}));
    // A plain register is an operation without operands: register 3 is 0x50 + 3 = 0x53, and
    // register 2 below is 0x52.
    EXPECT_EQ(steps(vari(ids.tmp).GetLocation()), (std::vector<Step>{{0x53, 0, 0, 0}}));

    // The inline function is known by id only; its instance copies it.
    EXPECT_EQ(RefDebugInfo::Name2Func("sq"), nullptr);
    const CVFunction& inlined = func(ids.inlined);
    // The instance entry has no name or type. Both come from the function and the parameter its
    // abstract_origin attributes refer to, while range and location are its own.
    EXPECT_STREQ(inlined.GetName(), "sq");
    EXPECT_EQ(inlined.GetLowAddr(), 0x1050u);
    EXPECT_EQ(inlined.GetHighAddr(), 0x105fu);
    EXPECT_EQ(names(*inlined.GetParameters()), (std::vector<std::string>{"v"}));
    EXPECT_EQ(names(*func(ids.sq).GetParameters()), (std::vector<std::string>{"v"}));
    EXPECT_STREQ(vari(ids.inlinedV).GetName(), "v");
    EXPECT_EQ(vari(ids.inlinedV).GetType(), kInt);
    EXPECT_EQ(steps(vari(ids.inlinedV).GetLocation()), (std::vector<Step>{{0x52, 0, 0, 0}}));

    EXPECT_FALSE(func(ids.helper).IsExternal());
    EXPECT_TRUE(func(ids.otherFn).IsExternal());
    // An extern declaration is known by id, a defined global by name too.
    EXPECT_EQ(RefDebugInfo::Name2Vari("g_extern"), nullptr);
    EXPECT_NE(RefDebugInfo::ID2Vari(ids.gExtern), nullptr);
    EXPECT_EQ(RefDebugInfo::Name2Vari("hidden_g"), &vari(ids.hiddenG));
    EXPECT_EQ(vari(ids.hiddenG).GetType(), kLongLong);
}

TEST_F(Dwarf1ProgramTest, LinesFollowTheIncludeSwitches) {
    loadProgram(ByteOrder::Big);
    std::string file;
    // The switches' directory is the first name of the unit's names.
    EXPECT_EQ(lineAt(0x1000, &file), 10u);
    EXPECT_EQ(file, "\\work\\src\\main.c");
    EXPECT_EQ(lineAt(0x1020), 11u);
    EXPECT_EQ(lineAt(0x1030, &file), 12u);
    EXPECT_EQ(file, "\\work\\src\\inc.h");
    EXPECT_EQ(lineAt(0x1050, &file), 20u);
    EXPECT_EQ(file, "\\work\\src\\main.c");
    EXPECT_EQ(lineAt(0x10b4, &file), 6u);
    EXPECT_EQ(file, "other.c");
    ASSERT_EQ(database.files.size(), 2u);
    // One element for each switch, not for each distinct file: main.c is listed again after inc.h.
    // The names here lack the directory that the line lookup above puts in front.
    EXPECT_EQ(database.files[0].sources, (std::vector<std::string>{"main.c", "inc.h", "main.c"}));
    EXPECT_EQ(database.files[1].sources, (std::vector<std::string>{"other.c"}));
}

TEST_F(Dwarf1ProgramTest, WithLineAloneEveryLineBelongsToItsUnit) {
    // Builds the parts directly instead of through loadProgram, because a section has to be
    // switched off before the load.
    Dwarf1Parts parts = dwarf1Program(ByteOrder::Little, &ids);
    parts.withSfnames = false;  // .debug_srcinfo alone does not count
    ASSERT_TRUE(load(ByteOrder::Little, parts).ok);
    std::string file;
    EXPECT_EQ(lineAt(0x1030, &file), 12u);
    EXPECT_EQ(file, "c:\\work\\main.c");
    EXPECT_EQ(lineAt(0x10b0, &file), 5u);
    EXPECT_EQ(file, "other.c");
    EXPECT_EQ(database.files[0].sources, (std::vector<std::string>{"c:\\work\\main.c"}));
}

}  // namespace
}  // namespace qel::test::dwarf1
