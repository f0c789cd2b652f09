/*
 * Enters two compilation units into the one debugging database that the writer and reader exports
 * share, so that tests can look things up in a known program. The order of calls matters: opening
 * a unit or scope makes it the current one, what is added next belongs there, and EndScope returns
 * to the scope around it. Records are built first, by the make functions or directly, then handed
 * over with an id, and they refer to one another by id. The constructor clears and initialises the
 * database before the units go in and ends the load after them; the destructor clears it again.
 */
#include "debug_program_fixture.h"

#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/type_kind.h"

namespace LD = LoadDebugInfo;

// The caller receives a new step and has to pass it on or delete it. Operands are unsigned, so a
// negative offset is given in wrapped form: 0xFFFFFFFC stands for -4.
CVLocationImpl* makeStep(std::uint32_t op, std::uint32_t operand1, std::uint32_t operand2) {
    auto* s = new CVLocationImpl;
    s->SetOp(op);
    s->SetOperand1(operand1);
    s->SetOperand2(operand2);
    return s;
}

// Marks its functions external without exception, helper included; what makes helper static to its
// unit is the kScopeFile it is entered with.
CVFunctionImpl* makeFunction(std::uint32_t low, std::uint32_t high) {
    auto* f = new CVFunctionImpl;
    f->SetLowAddr(low);
    f->SetHighAddr(high);
    f->SetExternal(1);
    return f;
}

CVVariableImpl* makeVariable(std::uint32_t typeId, bool external) {
    auto* v = new CVVariableImpl;
    v->SetType(typeId);
    v->SetExternal(external ? 1 : 0);
    return v;
}

namespace {
// Operation codes of DWARF location expressions. The register number is added to kOpReg, so kOpReg
// + 11 is 0x5B.
constexpr std::uint32_t kOpAddr = 0x03, kOpFbreg = 0x91, kOpReg = 0x50;

// Returns the variable it was given, so that a place can be attached inside the call that enters
// the variable.
CVVariableImpl* at(CVVariableImpl* v, CVLocation* step) {
    v->GetLocation()->push_back(step);
    return v;
}

void mainUnit() {
    using namespace ids;
    LD::AddFileScope("main.c", 0x1000, 0x1FFF, kMainUnit);
    LD::AddSrcName("main.c");
    // This form names the unit by id, while the one above relies on the unit that is open.
    LD::AddSrcName(kMainUnit, "defs.h");

    LD::AddType("int", new CVBaseType(TypeKind::kInt, 2, true), kInt, kScopeGlobal);
    LD::AddType("unsigned char", new CVBaseType(TypeKind::kChar, 1, false), kUChar, kScopeGlobal);
    auto* u8 = new CVModifierType;
    u8->SetKind(TypeKind::kTypedef);
    u8->SetRefType(kUChar);
    LD::AddType("u8", u8, kU8, kScopeGlobal);
    auto* intPtr = new CVModifierType;
    intPtr->SetKind(TypeKind::kPointer);
    intPtr->SetRefType(kInt);
    // The pointer type has neither name nor scope, so its id is the way to reach it.
    LD::AddType(nullptr, intPtr, kIntPtr, kScopeNone);

    auto* base = new CVClassType;
    base->SetKind(TypeKind::kStructure);
    LD::AddType("Base", base, kBase, kScopeGlobal);
    auto* derived = new CVClassType;
    derived->SetKind(TypeKind::kClass);
    auto* inherit = new CVInheritInfoImpl;
    inherit->SetBaseType(kBase);
    derived->AppendBaseClass(inherit);
    LD::AddType("Derived", derived, kDerived, kScopeGlobal);
    // The external flag separates the static member count from the ordinary member field.
    LD::AddMemberVariable("count", makeVariable(kInt, true), kCount, kDerived);
    LD::AddMemberVariable("field", makeVariable(kInt, false), kField, kDerived);
    auto* inner = new CVClassType;
    inner->SetKind(TypeKind::kStructure);
    LD::AddMemberType("Inner", inner, kInner, kDerived);
    LD::AddMemberFunction("get", makeFunction(0x1300, 0x133F), kGet, kDerived);

    LD::AddVariable("counter", at(makeVariable(kInt, true), makeStep(kOpAddr, 0x8000)), kCounter,
                    kScopeGlobal);
    // Util.c has a static cache too, at 0x9000, so a look-up by name has to consider the unit.
    LD::AddVariable("cache", at(makeVariable(kInt), makeStep(kOpAddr, 0x8010)), kCache,
                    kScopeFile);

    // Overloads of f, each entered as the reader names them.
    auto* fInt = makeFunction(0x1100, 0x113F);
    auto* pInt = makeVariable(kInt);
    fInt->AppendParameter(pInt);
    LD::AddFunction("f(int)", fInt, kFInt, kScopeGlobal);
    auto* fChar = makeFunction(0x1140, 0x117F);
    fChar->AppendParameter(makeVariable(kUChar));
    LD::AddFunction("f(char)", fChar, kFChar, kScopeGlobal);
    // A declaration only: no address range is set and no scope makes it visible.
    LD::AddFunction("f(long)", new CVFunctionImpl, kFLong, kScopeNone);
    LD::AddFunction("main", makeFunction(0x1000, 0x10FF), kMain, kScopeGlobal);
    LD::AddFunction("helper", makeFunction(0x1200, 0x12FF), kHelper, kScopeFile);

    // Opened with 0x10F0 as its end but closed with 0x10FF below; the address given on closing
    // counts.
    CVLocalScope* mainScope = LD::AddLocalScope("main", 0x1000, 0x10F0);
    mainScope->GetFrameBase()->push_back(makeStep(kOpReg + 11));
    mainScope->SetOffsetFromPrevFBpos(-6);
    LD::AddVariable("argc", at(makeVariable(kInt), makeStep(kOpFbreg, 4)), kArgc);
    // Lives at frame base - 4 and shadows the global counter at 0x8000.
    LD::AddVariable("counter", at(makeVariable(kInt), makeStep(kOpFbreg, 0xFFFFFFFC)),
                    kLocalCounter, kScopeLocal);
    CVLocalScope* block = LD::AddSubScope(0x1010, 0x1080);
    // Differs from main's -6 on purpose: a look-up from inside the block must give the function's
    // offset, and 99 would reveal that the block's was taken.
    block->SetOffsetFromPrevFBpos(99);
    LD::AddVariable("i", at(makeVariable(kInt), makeStep(kOpReg + 5)), kI);
    LD::AddSubScope(0x1020, 0x1030);
    LD::AddVariable("i", at(makeVariable(kInt), makeStep(kOpFbreg, 0xFFFFFFF8)), kInnerI);
    LD::EndScope(0x1040);  // inner block really ends at 0x1040
    // Without an address the block keeps the end it was opened with, 0x1080.
    LD::EndScope();
    LD::EndScope(0x10FF);  // main

    LD::AddLocalScope("helper", 0x1200, 0x12FF);
    LD::AddVariable("counter", makeVariable(kInt), kHelperLocal);
    // Opened while helper is still open, which makes it a child of helper and requires one
    // EndScope for each of the two.
    LD::AddSubLocalScope("nested", 0x1240, 0x127F);
    LD::AddFunction("nested", makeFunction(0x1240, 0x127F), kNested, kScopeLocal);
    LD::AddVariable("nestedLocal", makeVariable(kInt), kNestedLocal);
    LD::EndScope();
    LD::EndScope();

    // The member function's scope: named nowhere but in its class.
    LD::AddLocalScope("get", 0x1300, 0x133F);
    LD::EndScope();
    LD::EndScope();  // the unit
}

void utilUnit() {
    using namespace ids;
    LD::AddFileScope("Util.c", 0x2000, 0x2FFF, kUtilUnit);
    LD::AddSrcName("Util.c");
    LD::AddVariable("cache", at(makeVariable(kInt), makeStep(kOpAddr, 0x9000)), kUtilCache,
                    kScopeFile);
    LD::AddFunction("util", makeFunction(0x2000, 0x20FF), kUtil, kScopeGlobal);
    LD::AddLocalScope("util", 0x2000, 0x20FF);
    LD::AddVariable("k", makeVariable(kInt), kK);
    LD::EndScope();
    LD::EndScope();
}
}  // namespace

// Clearing first removes whatever an earlier user of the shared database left. Each unit function
// closes the unit it opens, so the second does not end up inside the first.
DebugProgram::DebugProgram() {
    LD::Clear();
    LD::Init();
    mainUnit();
    utilUnit();
    LD::EndAllScopes();
}

DebugProgram::~DebugProgram() { LD::Clear(); }
