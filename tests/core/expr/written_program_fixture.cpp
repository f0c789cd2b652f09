/*
 * Enters a small made-up program into the debug database through the LoadDebugInfo calls and,
 * separately, supplies the bytes its variables hold in memory. writeProgram() opens one file scope
 * and runs types(), globals(), functions() and scopes() inside it; they refer to types by the
 * fixed numbers of the enum, so a type may be referred to before it is entered. programData() does
 * not touch the database: it returns byte runs for a caller to place at their addresses. Both
 * halves share the address constants and the type layouts, so a changed offset or size in types()
 * needs matching bytes there.
 */
#include "written_program_fixture.h"

#include <cstring>
#include <tuple>
#include <utility>

#include "core/api/cppdb.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/type_kind.h"

namespace written {
namespace {

namespace LD = LoadDebugInfo;
namespace K = TypeKind;

// Numbering starts at 1, which leaves 0 free as the return type of outer and put, entered without
// a type.
enum : std::uint32_t {
    tChar = 1, tUChar, tInt, tUInt, tLong, tDouble, tFloat, tLongLong, tBool, tIntPtr,
    tNearIntPtr, tCharPtr, tS, tRows, tRow, tE, tTS, tIntPtrPtr, tBase, tDerived, tDerivedPtr,
    tV, tD2, tMemberPtr, tIntRef, tU, tConstInt, tStrided, tCharArr, tLoopA, tLoopB, tLoopPtr
};

// Opcode values of DWARF location expressions. Register n is written as kOpReg0 + n, so register 5
// becomes 0x55 and needs no operand.
constexpr std::uint32_t kOpAddr = 0x03, kOpReg0 = 0x50, kOpFbreg = 0x91, kOpPlusUconst = 0x23;

// The operand is unsigned, so a negative frame offset arrives in two's complement: -4 is
// 0xFFFFFFFC. The step is allocated here and callers push the pointer onto a location list.
CVLocationImpl* step(std::uint32_t op, std::uint32_t operand = 0) {
    auto* s = new CVLocationImpl;
    s->SetOp(op);
    s->SetOperand1(operand);
    return s;
}

void base(std::uint32_t id, const char* name, std::uint32_t kind, std::uint32_t size, bool sign) {
    auto* t = new CVBaseType(kind, size, sign);
    LD::AddType(name, t, id, kScopeGlobal);
}

// The meaning of size depends on the kind: bytes for a pointer or reference, but the number of
// elements for an array. tRows with 3 of tRow and tRow with 4 of int thus make int[3][4].
void derived(std::uint32_t id, std::uint32_t kind, std::uint32_t ref, std::uint32_t size,
             std::uint32_t addressClass = 0, std::uint32_t stride = 0) {
    auto* t = new CVDerivedType;
    t->SetKind(kind);
    t->SetRefType(ref);
    t->SetSize(size);
    t->SetAddressClass(addressClass);
    t->SetStride(stride);
    LD::AddType(nullptr, t, id, kScopeNone);
}

// Enters the type before it has members or bases. member() then finds it by number, while the
// returned pointer lets types() append base classes afterwards.
CVClassType* aggregate(std::uint32_t id, const char* name, std::uint32_t kind,
                       std::uint32_t size) {
    auto* t = new CVClassType;
    t->SetKind(kind);
    t->SetSize(size);
    LD::AddType(name, t, id, kScopeGlobal);
    return t;
}

// Not reset by writeProgram(), so a second call goes on counting while type and function numbers
// repeat.
std::uint32_t nextMemberId = 500;

// With bits at 0 this is an ordinary member. The byte offset becomes a plus-constant step on the
// object's address; bitOffset counts from the most significant bit of the 16-bit unit, as the
// bytes of gs in programData() show.
void member(std::uint32_t owner, const char* name, std::uint32_t type, std::uint32_t offset,
            std::uint32_t bits = 0, std::uint32_t bitOffset = 0) {
    auto* m = new CVMemberVariable;
    m->SetType(type);
    m->GetLocation()->push_back(step(kOpPlusUconst, offset));
    if (bits) {
        m->SetBitField(1);
        m->SetBitSize(bits);
        m->SetBitOffset(bitOffset);
    }
    LD::AddMemberVariable(name, m, nextMemberId++, owner);
}

std::uint32_t nextVariableId = 700;

void variable(const char* name, std::uint32_t type, CVLocation* where, eScope scope) {
    auto* v = new CVVariableImpl;
    v->SetType(type);
    v->SetExternal(scope == kScopeGlobal ? 1 : 0);
    v->GetLocation()->push_back(where);
    LD::AddVariable(name, v, nextVariableId++, scope);
}

// Both bounds are inclusive: 0x1000 with size 0x100 ends at 0x10FF. The function is not entered
// yet, so callers can append parameters first.
CVFunctionImpl* function(std::uint32_t low, std::uint32_t size, std::uint32_t returnType) {
    auto* f = new CVFunctionImpl;
    f->SetLowAddr(low);
    f->SetHighAddr(low + size - 1);
    f->SetReturnType(returnType);
    f->SetExternal(1);
    return f;
}

void types() {
    base(tChar, "char", K::kChar, 1, true);
    base(tUChar, "unsigned char", K::kChar, 1, false);
    base(tInt, "int", K::kInt, 2, true);
    base(tUInt, "unsigned int", K::kInt, 2, false);
    base(tLong, "long", K::kLong, 4, true);
    base(tDouble, "double", K::kDouble, 8, true);
    base(tFloat, "float", K::kFloat, 4, true);
    base(tLongLong, "long long", K::kLongLong, 8, true);
    base(tBool, "bool", K::kBool, 1, false);
    derived(tIntPtr, K::kPointer, tInt, 4);
    derived(tNearIntPtr, K::kPointer, tInt, 2, 1);
    derived(tCharPtr, K::kPointer, tChar, 4);
    derived(tIntPtrPtr, K::kPointer, tIntPtr, 4);
    derived(tRows, K::kArray, tRow, 3);
    derived(tRow, K::kArray, tInt, 4);
    // The stride of 4 bytes is twice the size of an int, so element 2 lies at byte 8, not 4.
    derived(tStrided, K::kArray, tInt, 4, 0, 4);
    derived(tCharArr, K::kArray, tChar, 8);
    derived(tIntRef, K::kReference, tInt, 4);
    derived(tConstInt, K::kConst, tInt, 0);

    // The 14 bytes are a at 0, c at 2, a filler byte at 3, l at 4, both bit fields in the unit at
    // 8 and p at 10.
    aggregate(tS, "S", K::kStructure, 14);
    member(tS, "a", tInt, 0);
    member(tS, "c", tChar, 2);
    member(tS, "l", tLong, 4);
    member(tS, "sb", tInt, 8, 3, 0);
    member(tS, "ub", tUInt, 8, 3, 3);
    member(tS, "p", tIntPtr, 10);
    auto* typedefS = new CVModifierType;
    typedefS->SetKind(K::kTypedef);
    typedefS->SetRefType(tS);
    LD::AddType("TS", typedefS, tTS, kScopeGlobal);

    aggregate(tE, "E", K::kEnumeration, 2);
    aggregate(tU, "U", K::kUnion, 2);
    member(tU, "i", tInt, 0);
    member(tU, "ch", tChar, 0);

    aggregate(tBase, "Base", K::kClass, 2);
    member(tBase, "x", tInt, 0);
    CVClassType* d = aggregate(tDerived, "Derived", K::kClass, 4);
    auto* inherit = new CVInheritInfoImpl;
    inherit->SetBaseType(tBase);
    // The base part comes after the derived member: y takes bytes 0 and 1, Base::x bytes 2 and 3.
    inherit->GetLocation()->push_back(step(kOpPlusUconst, 2));
    d->AppendBaseClass(inherit);
    member(tDerived, "y", tInt, 0);
    derived(tDerivedPtr, K::kPointer, tDerived, 4);

    aggregate(tV, "V", K::kClass, 2);
    member(tV, "v", tInt, 0);
    CVClassType* d2 = aggregate(tD2, "D2", K::kClass, 8);
    auto* virtualBase = new CVInheritInfoImpl;
    virtualBase->SetBaseType(tV);
    virtualBase->SetVirtuality(1);
    // For the virtual base, offset 2 leads to a pointer and not to the base itself: bytes 2 to 5
    // of gd2 hold 0x8100, where V's part lies.
    virtualBase->GetLocation()->push_back(step(kOpPlusUconst, 2));
    d2->AppendBaseClass(virtualBase);
    member(tD2, "z", tInt, 0);

    // A typedef chain that comes back on itself, as broken input may give.
    for (auto [id, next] : {std::pair{tLoopA, tLoopB}, std::pair{tLoopB, tLoopA}}) {
        auto* loop = new CVModifierType;
        loop->SetKind(K::kTypedef);
        loop->SetRefType(next);
        LD::AddType(nullptr, loop, id, kScopeNone);
    }
    derived(tLoopPtr, K::kPointer, tLoopA, 4);

    // The eight bytes are an object adjustment and a member offset, four bytes each and stored
    // plus one; a first word of 0 means no adjustment. The member type is char, which fits c at
    // offset 2 of S, the member gmp selects.
    auto* memberPointer = new CVDerivedType;
    memberPointer->SetKind(K::kPointerToMember);
    memberPointer->SetRefType(tChar);
    memberPointer->SetMemberClass(tS);
    memberPointer->SetSize(8);
    LD::AddType(nullptr, memberPointer, tMemberPtr, kScopeNone);
}

void globals() {
    // gloop shares the address of gp, so the same four bytes are also seen through a pointer whose
    // target type never resolves.
    const struct {
        const char* name;
        std::uint32_t type;
        std::uint32_t address;
    } rows[] = {
        {"gi", tInt, kGi},          {"gc", tChar, kGc},        {"gl", tLong, kGl},
        {"gd", tDouble, kGd},       {"gf", tFloat, kGf},       {"gll", tLongLong, kGll},
        {"gb", tBool, kGb},         {"ge", tE, kGe},           {"gs", tTS, kGs},
        {"garr", tRows, kGarr},     {"gp", tIntPtr, kGp},      {"gnear", tNearIntPtr, kGnear},
        {"gpp", tIntPtrPtr, kGpp},  {"gstr", tCharArr, kGstr}, {"gcp", tCharPtr, kGcp},
        {"gref", tIntRef, kGref},   {"gu", tU, kGu},           {"gstride", tStrided, kGstride},
        {"gs2", tS, kGs2},          {"gci", tConstInt, kGci},  {"gd2", tD2, kGd2},
        {"gmp", tMemberPtr, kGmp},  {"gdr", tDerived, kGdr},   {"guc", tUChar, kGuc},
        {"gloop", tLoopPtr, kGp},   {"gmp2", tMemberPtr, kGmp2},
    };
    for (const auto& r : rows) variable(r.name, r.type, step(kOpAddr, r.address), kScopeGlobal);
}

// The two f functions carry their parameter list in the name, while both put overloads are entered
// under the same bare name.
void functions() {
    auto* fInt = function(kFInt, 0x40, tInt);
    auto* pInt = new CVVariableImpl;
    pInt->SetType(tInt);
    fInt->AppendParameter(pInt);
    LD::AddFunction("f(int)", fInt, 101, kScopeGlobal);
    auto* fPtr = function(kFCharPtr, 0x40, tInt);
    auto* pPtr = new CVVariableImpl;
    pPtr->SetType(tCharPtr);
    fPtr->AppendParameter(pPtr);
    LD::AddFunction("f(char*)", fPtr, 102, kScopeGlobal);
    LD::AddFunction("operator +", function(kOperatorPlus, 0x40, tInt), 103, kScopeGlobal);
    LD::AddFunction("main", function(kMain, 0x100, tInt), 104, kScopeGlobal);
    LD::AddFunction("outer", function(kOuter, 0x100, 0), 105, kScopeGlobal);
    LD::AddMemberFunction("get", function(kGet, 0x40, tInt), 106, tDerived);
    // Overloads told apart by their parameter types.
    for (auto [id, low, type] : {std::tuple{107u, kPutInt, tInt}, std::tuple{108u, kPutCharPtr, tCharPtr}}) {
        auto* put = function(low, 0x20, 0);
        auto* parameter = new CVVariableImpl;
        parameter->SetType(type);
        put->AppendParameter(parameter);
        LD::AddMemberFunction("put", put, id, tDerived);
    }
}

// The ranges repeat those given in functions(), upper bound included, so the two must be changed
// together. Variables are entered between AddLocalScope() and EndScope() to belong to that
// function.
void scopes() {
    LD::AddLocalScope("main", kMain, kMain + 0xFF);
    variable("li", tInt, step(kOpFbreg, static_cast<std::uint32_t>(-4)), kScopeLocal);
    variable("gi", tInt, step(kOpFbreg, static_cast<std::uint32_t>(-6)), kScopeLocal);
    variable("rv", tInt, step(kOpReg0 + 5), kScopeLocal);
    variable("rc", tChar, step(kOpReg0 + 1), kScopeLocal);
    variable("rd", tDouble, step(kOpReg0 + 21), kScopeLocal);
    variable("rp", tIntPtr, step(kOpReg0 + 9), kScopeLocal);
    variable("rb", tBool, step(kOpReg0 + 6), kScopeLocal);
    // Same register as rp, but with a 14-byte structure as its type.
    variable("rs", tS, step(kOpReg0 + 9), kScopeLocal);
    LD::EndScope();
    LD::AddLocalScope("get", kGet, kGet + 0x3F);
    variable("this", tDerivedPtr, step(kOpFbreg, static_cast<std::uint32_t>(-12)), kScopeLocal);
    LD::EndScope();
    LD::AddLocalScope("outer", kOuter, kOuter + 0xFF);
    variable("lo", tInt, step(kOpFbreg, static_cast<std::uint32_t>(-2)), kScopeLocal);
    LD::EndScope();
}

// Puts the least significant byte first whatever the host's byte order: le(0x12345, 4) gives 45 23
// 01 00. Higher bytes are dropped, and n may be at most 8, the width of v.
std::vector<std::uint8_t> le(std::uint64_t v, int n) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

}  // namespace

void writeProgram(std::int32_t format, std::int32_t cross) {
    LD::Clear();
    LD::Init();
    LD::SetFormatType(format);
    LD::SetCrossType(cross);
    LD::AddFileScope("prog.c", 0x1000, 0x1FFF, 1);
    types();
    globals();
    functions();
    scopes();
    // Closes the file scope of prog.c; scopes() has already closed the ones it opened.
    LD::EndScope();
    LD::EndAllScopes();
}

std::vector<Bytes> programData() {
    double d = 2.5;
    float f = 1.5f;
    std::uint64_t dbits = 0;
    std::uint32_t fbits = 0;
    std::memcpy(&dbits, &d, sizeof d);
    std::memcpy(&fbits, &f, sizeof f);
    std::vector<std::uint8_t> rows;
    // Element [i][j] of garr is 10 * (4 * i + j), so [1][2] holds 60.
    for (int k = 0; k < 12; ++k) {
        const auto v = le(static_cast<std::uint64_t>(k * 10), 2);
        rows.insert(rows.end(), v.begin(), v.end());
    }
    std::vector<std::uint8_t> s = le(7, 2);  // a
    s.push_back('x');                        // c
    s.push_back(0);
    for (auto b : le(100000, 4)) s.push_back(b);   // l
    // From the top bit down, 0xEC00 reads 111, 011 and ten zeros: sb takes the first three bits,
    // ub the next three.
    for (auto b : le(0xEC00, 2)) s.push_back(b);   // sb = -1 (7 unsigned), ub = 3
    for (auto b : le(kGi, 4)) s.push_back(b);      // p
    // Some entries point to others: gpp leads to gp and on to gi, so 1234 is reached through two
    // pointers. The local gi holds 66, which tells it from the global it shadows. As a signed
    // 16-bit value ge is -3, and ch of gu sees the low byte, 0x42.
    return {
        {kGi, le(1234, 2)},
        {kGc, le(0xFE, 1)},
        {kGl, le(0x12345, 4)},
        {kGd, le(dbits, 8)},
        {kGf, le(fbits, 4)},
        {kGll, le(0x0000000500000007ull, 8)},
        {kGb, le(1, 1)},
        {kGe, le(0xFFFD, 2)},
        {kGs, s},
        {kGarr, rows},
        {kGp, le(kGi, 4)},
        {kGnear, le(kGi, 2)},
        {kGpp, le(kGp, 4)},
        {kGstr, {'h', 'i', 0, 0, 0, 0, 0, 0}},
        {kGcp, le(kGstr, 4)},
        {kGref, le(kGi, 4)},
        {kGu, le(0x4142, 2)},
        {kGstride, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
        {kGs2, std::vector<std::uint8_t>(14, 0)},
        {kGci, le(5, 2)},
        {kGd2, {9, 0, 0x00, 0x81, 0x00, 0x00, 0, 0}},  // z = 9; V's part at 0x8100
        {kGv, le(77, 2)},
        {kGmp, {0, 0, 0, 0, 3, 0, 0, 0}},      // no adjustment, member at offset 2 (+1)
        {kGmp2, {5, 0, 0, 0, 1, 0, 0, 0}},     // object moved by 4 (+1), member at 0 (+1)
        {kGdr, {11, 0, 22, 0}},                // y = 11, Base::x = 22
        {kGuc, le(200, 1)},
        {kFb - 4, le(55, 2)},                  // li
        {kFb - 6, le(66, 2)},                  // local gi
        {kFb - 12, le(kGdr, 4)},               // this in get
        {kOuterFb - 2, le(88, 2)},             // lo
    };
}

}  // namespace written
