/*
 * Builds one small program in the constructor: basic types first, then the types derived from
 * them, classes with their members, and last the scopes with their functions and variables. The
 * lambdas put each new record under its id in the table that owns it; addType, variable and
 * function also enter its name in a scope. Records refer to types by id and not by pointer, so an
 * id can be used before its record exists. The destructor deletes the top scopes while the records
 * and the name texts are still there.
 */
#include "program_fixture.h"

#include <tuple>

#include "core/debuginfo/cv_function.h"

namespace {
constexpr std::uint32_t kOpAddr = 3, kOpPlusUconst = 35, kOpFbreg = 145, kOpBregx = 146,
                        kOpDeref = 6;
}

// Each call makes a new step, so no two locations share one. Operands are unsigned; callers cast
// negative offsets, so -8 is kept as 0xFFFFFFF8.
CVLocationImpl* ProgramFixture::step(std::uint32_t op, std::uint32_t a, std::uint32_t b,
                                     std::uint32_t count) {
    auto* s = new CVLocationImpl;
    s->SetOp(op);
    s->SetOperand1(a);
    s->SetOperand2(b);
    s->SetOperandCount(count);
    return s;
}

ProgramFixture::ProgramFixture() {
    using namespace ids;
    // The name must not be null, since its first character is read; pass "" for a type without a
    // name. Such a type gets its record but no entry in the global scope, so it can be reached by
    // id only.
    auto addType = [&](std::uint32_t id, CVType* t, const char* n) {
        t->SetName(name(n));
        records.AddType(id, t);
        if (*n) global.AddTypeName(t->GetName(), id);
        return t;
    };
    auto modifier = [&](std::uint32_t id, std::uint32_t kind, std::uint32_t ref, std::uint32_t size,
                        const char* n) {
        auto* t = new CVModifierType;
        t->SetKind(kind);
        t->SetRefType(ref);
        t->SetSize(size);
        // Pointers alone get address class 1; typedefs and const get 0.
        t->SetAddressClass(kind == TypeKind::kPointer ? 1 : 0);
        return addType(id, t, n);
    };
    // Members are variables of the database too: it owns them by id.
    std::uint32_t nextMemberId = 500;
    // The parent's list and the record table hold the same pointer, and the table is the owner.
    // Ids count up from 500, above every constant in ids, so they cannot collide: ready is 500,
    // mode 501, Base's id 502.
    auto member = [&](CVType* parent, std::uint32_t parentId, const char* n, std::uint32_t type,
                      std::uint32_t offset) {
        auto* m = new CVMemberVariable;
        m->SetName(name(n));
        m->SetType(type);
        m->SetParentType(parentId);
        m->SetAccessibility(1);
        m->GetLocation()->push_back(step(kOpPlusUconst, offset, 0, 1));
        parent->AppendMember(m);
        records.AddVariable(nextMemberId++, m);
        return m;
    };

    addType(kVoid, new CVBaseType(TypeKind::kVoid, 0, false), "void");
    addType(kInt, new CVBaseType(TypeKind::kInt, 4, true), "int");
    addType(kUChar, new CVBaseType(TypeKind::kChar, 1, false), "unsigned char");
    modifier(kUint8, TypeKind::kTypedef, kUChar, 0, "uint8");
    modifier(kByte, TypeKind::kTypedef, kUint8, 0, "byte_t");
    modifier(kConstByte, TypeKind::kConst, kByte, 0, "");
    modifier(kIntPtr, TypeKind::kPointer, kInt, 2, "");
    modifier(kIntPtrPtr, TypeKind::kPointer, kIntPtr, 2, "");

    // int matrix[3][4]: one array record per dimension.
    auto* row = new CVDerivedType;
    row->SetKind(TypeKind::kArray);
    row->SetSize(4);
    row->SetStride(4);
    row->SetRefType(kInt);
    addType(kRow, row, "");
    auto* matrix = new CVDerivedType;
    // Takes over the kind from row; size, stride and element type are then replaced. A row is 4
    // ints of 4 bytes, so the outer stride is 16 and the whole matrix takes 3 * 16 = 48 bytes.
    matrix->Assign(*row);
    matrix->SetSize(3);
    matrix->SetStride(16);
    matrix->SetRefType(kRow);
    addType(kMatrix, matrix, "");

    auto* flags = new CVClassType;
    flags->SetKind(TypeKind::kStructure);
    flags->SetSize(4);
    addType(kFlags, flags, "flags");
    for (auto [n, size, offset] : {std::tuple{"ready", 1u, 31u}, std::tuple{"mode", 3u, 28u}}) {
        // Both bit fields share the int at byte offset 0: mode takes bits 28 to 30 and ready takes
        // bit 31, so they do not overlap.
        CVMemberVariable* m = member(flags, kFlags, n, kInt, 0);
        m->SetBitField(1);
        m->SetBitSize(size);
        m->SetBitOffset(offset);
    }

    auto* base = new CVClassType;
    base->SetKind(TypeKind::kClass);
    base->SetSize(4);
    addType(kBase, base, "Base");
    member(base, kBase, "id", kInt, 0);
    base->InsertMemberFunction(name("get"), kGet);

    auto* derived = new CVClassType;
    derived->SetKind(TypeKind::kClass);
    derived->SetSize(8);
    addType(kDerived, derived, "Derived");
    auto* inherit = new CVInheritInfoImpl;
    inherit->SetBaseType(kBase);
    inherit->SetAccessibility(1);
    inherit->SetVirtuality(0);
    inherit->GetLocation()->push_back(step(kOpPlusUconst, 0, 0, 1));
    inherit->GetLocation()->push_back(step(kOpDeref));
    derived->AppendBaseClass(inherit);
    member(derived, kDerived, "extra", kInt, 4);
    // A static data member, made from a plain variable record.
    {
        CVVariableImpl plain;
        plain.SetType(kInt);
        // The new record takes its type from plain, which ends with this block. Unlike extra it is
        // given no location step, only the external flag.
        CVMemberVariable* count = new CVMemberVariable(plain);
        count->SetName(name("count"));
        count->SetExternalFlag(1);
        count->SetParentType(kDerived);
        derived->AppendMember(count);
        records.AddVariable(nextMemberId++, count);
    }
    // Three overloads under one name, told apart by id. The class stores just the ids; no function
    // records are added for them.
    for (std::uint32_t id : {kF1, kF2, kF3}) derived->InsertMemberFunction(name("f"), id);
    derived->InsertMemberFunction(name("g"), kG);
    derived->InsertMemberType(name("Inner"), kInner);

    auto* color = new CVClassType;
    color->SetKind(TypeKind::kEnumeration);
    color->SetSize(4);
    addType(kColor, color, "color");
    std::uint32_t value = 0;
    for (const char* n : {"red", "green", "blue"}) {
        auto* e = new CVMemberVariable;
        e->SetName(name(n));
        e->SetType(kColor);
        e->SetParentType(kColor);
        // Gives red 0, green 1 and blue 2.
        e->SetConstValue(value++);
        color->AppendMember(e);
        records.AddVariable(nextMemberId++, e);
    }

    auto* funcType = new CVDerivedType;
    funcType->SetKind(TypeKind::kFunction);
    funcType->SetReturnType(kInt);
    addType(kFuncType, funcType, "");

    auto* inner = new CVClassType;
    inner->SetKind(TypeKind::kStructure);
    inner->SetParentType(kDerived);
    addType(kInner, inner, "");
    // Named only after addType ran with "", so that Inner stays out of the global names and is
    // found through Derived's member types.
    inner->SetName(name("Inner"));

    auto* memberPtr = new CVDerivedType;
    memberPtr->SetKind(TypeKind::kPointerToMember);
    memberPtr->SetMemberClass(kDerived);
    memberPtr->SetRefType(kInt);
    memberPtr->SetSize(4);
    addType(kMemberPtr, memberPtr, "");

    // An evaluator value standing for "Derived *" and a resident copy.
    auto* temp = new CType(TypeKind::kPointer, 4, false);
    temp->SetRefType(kDerived);
    records.AddType(kTemp, temp);
    // Made once color has all its enumerators. Like kTemp, it goes straight into the table, so a
    // search by name still finds the original.
    records.AddType(kColorCopy, new CVTypeCopy(*color, arena));

    // ---- scopes ----
    file = new CVFileScopeImpl(name("main.c"), 0x1000, 0x1FFF);
    file->AddSrcName(name("main.c"));
    file->AddSrcName(name("util.h"));
    global.SetUnitId(file->GetName(), 7);

    mainScope = new CVLocalScopeImpl(0x1000, 0x10FF, 7);
    mainScope->GetFrameBase()->push_back(step(kOpBregx, 14, 0, 2));
    block = new CVLocalScopeImpl(0x1010, 0x1080, 7);
    innerBlock = new CVLocalScopeImpl(0x1020, 0x1040, 7);
    lateBlock = new CVLocalScopeImpl(0x1090, 0x10A0, 7);
    // The nesting must match the address ranges, because a look-up by address descends through it
    // and then climbs by parent.
    mainScope->AddSubScope(block);
    block->AddSubScope(innerBlock);
    mainScope->AddSubScope(lateBlock);
    helperScope = new CVLocalScopeImpl(0x1100, 0x11FF, 7);

    // The scope is given the record's own name pointer, which lives in the arena, and not the
    // caller's text. Steps are appended in the order given, which matters for locations such as
    // p's, where the address is formed before it is dereferenced.
    auto variable = [&](CVScopeNameTable& scope, std::uint32_t id, const char* n, std::uint32_t type,
                        std::initializer_list<CVLocationImpl*> steps) {
        auto* v = new CVVariableImpl;
        v->SetName(name(n));
        v->SetType(type);
        for (CVLocationImpl* s : steps) v->GetLocation()->push_back(s);
        records.AddVariable(id, v);
        scope.AddVariableName(v->GetName(), id);
        return v;
    };
    auto function = [&](CVScopeNameTable& scope, std::uint32_t id, const char* n, std::uint32_t low,
                        std::uint32_t high) {
        auto* f = new CVFunctionImpl;
        f->SetName(name(n));
        f->SetLowAddr(low);
        f->SetHighAddr(high);
        f->SetReturnType(kInt);
        f->SetAccessibility(1);
        records.AddFunction(id, f);
        scope.AddFunctionName(f->GetName(), id);
        return f;
    };

    CVFunctionImpl* mainFn = function(global, kMain, "main", 0x1000, 0x10FF);
    mainFn->SetExternal(1);
    // A parameter is also an ordinary variable of the function's scope: the same record is in the
    // table, under its name in mainScope and in the function's list. The order of these calls is
    // the order of the parameters.
    mainFn->AppendParameter(variable(*mainScope, kArgc, "argc", kInt, {step(kOpFbreg, 8, 0, 1)}));
    mainFn->AppendParameter(
        variable(*mainScope, kArgv, "argv", kIntPtrPtr, {step(kOpFbreg, 12, 0, 1)}));
    CVFunctionImpl* helperFn = function(*file, kHelper, "helper", 0x1100, 0x11FF);
    CVVariableImpl* x = variable(*helperScope, kX, "x", kConstByte, {step(kOpFbreg, 8, 0, 1)});
    helperFn->AppendParameter(x);
    x->SetArtificial(0);

    variable(*mainScope, kP, "p", kIntPtr,
             {step(kOpBregx, 5, static_cast<std::uint32_t>(-8), 2), step(kOpDeref)});
    variable(*block, kI, "i", kInt, {step(kOpFbreg, static_cast<std::uint32_t>(-4), 0, 1)});
    variable(*innerBlock, kTmp, "tmp", kMatrix,
             {step(kOpFbreg, static_cast<std::uint32_t>(-64), 0, 1)});
    variable(*innerBlock, kInnerI, "i", kByte,
             {step(kOpFbreg, static_cast<std::uint32_t>(-65), 0, 1)});
    CVVariableImpl* counter = variable(global, kCounter, "counter", kInt, {step(kOpAddr, 0x8000, 0, 1)});
    counter->SetExternal(1);
    variable(*file, kCache, "cache", kMatrix, {step(kOpAddr, 0x8010, 0, 1)});
    // Entered by id only, so the name counter still leads to kCounter.
    records.AddVariable(kCounterCopy, new CVVariableCopy(*counter, arena));
}

// The nested blocks are not deleted here, as they were handed to mainScope by AddSubScope. Members
// are destroyed after this body in reverse order of declaration, the arena last, so name pointers
// stay valid until then.
ProgramFixture::~ProgramFixture() {
    delete mainScope;
    delete helperScope;
    delete file;
}
