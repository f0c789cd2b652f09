// The debug information part: type, module, function, local, line-number
// and assembler module blocks into the database and the tables, with ids
// taken from the positions the writer reports.
#include <gtest/gtest.h>

#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "ieee695_load_fixture.h"

namespace qel::core::loaders::test {
namespace {

using DebugPart = Ieee695LoadTest;

// Gives nullptr for an id with no type, which the tests use to check that a record registered
// nothing.
const CVType* type(std::uint32_t id) { return RefDebugInfo::ID2Type(id); }

// The first step of a variable's location, or nullptr if there is no variable or no step. Tests
// assert that the variable exists before they follow the result.
const CVLocation* firstStep(const CVVariable* v) {
    return v && !v->GetLocation()->empty() ? v->GetLocation()->front() : nullptr;
}

// The check shared by the tests of a malformed debug part: one error number, with the part's name
// as the text. It is a free function, so the fixture's error() and errorText() are passed in.
void expectDebugPartFails(std::uint32_t error, const std::string& text) {
    EXPECT_EQ(error, 1552u);
    EXPECT_EQ(text, "DebugInformationDefinition Information Part");
}

TEST_F(DebugPart, PartNotStartingWithABlockRegistersOnlyTheBuiltInTypes) {
    Ieee695Debug debug;
    // The first byte is not the block start 0xF8, so the part counts as empty and the load
    // succeeds. The 0xF8 0x03 behind it must not be taken for a module block.
    debug.raw({0xE1, 0xF8, 0x03});
    ASSERT_EQ(loadDebug(debug), 1) << error() << " " << errorText();
    ASSERT_NE(type(0x10), nullptr);
    EXPECT_STREQ(type(0x10)->GetName(), "signed int");
    EXPECT_EQ(type(0x10)->GetSize(), 2u);
    EXPECT_EQ(type(0x20)->GetKind(), 19u);
    EXPECT_EQ(type(0x1B)->GetKind(), 10u);
    // Built-in ids have gaps: 0x1B exists, 0x1C does not.
    EXPECT_EQ(type(0x1C), nullptr);
    std::uint32_t unit = 0;
    const char* name = nullptr;
    EXPECT_EQ(RefDebugInfo::GetFirstCompUnit(&unit, &name), 0);
}

TEST_F(DebugPart, OutermostBlocksOtherThanTypesModulesLinesAndAsmModulesFail) {
    // Kinds 4 and 6 are the function blocks used further down; they are valid inside a module but
    // not as the outermost block.
    for (std::uint8_t kind : {0, 2, 4, 6, 7, 11}) {
        Ieee695Debug debug;
        // The block has a name and its own end record, so the kind is what makes the load fail,
        // not a block cut short.
        debug.raw({0xF8, kind, 0x00, 0x01, 'f', 0x00, 0x00, 0x00, 0xF9, 0x00});
        EXPECT_EQ(loadDebug(debug), 0) << int(kind);
        expectDebugPartFails(error(), errorText());
    }
}

// Every type code of a TY record, with the record it makes.
TEST_F(DebugPart, TypeRecordsOfEveryCode) {
    Ieee695Debug d;
    const std::uint32_t unit = d.typeBlock("m1");
    d.ty(0x100, '!');   d.number(0);
    d.ty(0x101, 'A');   d.number(1); d.number(2); d.number(3);
    d.ty(0x102, 'E');   d.number(1); d.name("R"); d.name("G");
    d.ty(0x103, 'G');   d.number(1); d.name("a"); d.number(1); d.number(2); d.number(3);
    // A name record names the type that follows it, so "colour" goes to index 0x104.
    d.nn("colour");
    d.ty(0x104, 'N');
    // Enumerators and members become variables, whose ids are the positions the writer returns,
    // not TY indices.
    const std::uint32_t red = d.enumerator("red", 0);
    const std::uint32_t blue = d.enumerator("blue", 7);
    d.ty(0x105, 'O');   d.number(0x03);
    d.ty(0x106, 'P');   d.number(0x104);
    d.ty(0x107, 'R');   d.number(1); d.number(2); d.number(3); d.number(4);
    d.nn("point");
    d.ty(0x108, 'S');   d.number(4);
    const std::uint32_t x = d.member("x", 0x10, 0);
    const std::uint32_t y = d.member("y", 0x10, 2);
    d.nn("word");
    d.ty(0x109, 'T');   d.number(0x11);
    d.nn("either");
    d.ty(0x10A, 'U');   d.number(2);
    d.member("b", 0x03, 0);
    d.ty(0x10B, 'V');
    d.ty(0x10C, 'v');
    d.ty(0x10D, 'X');   d.number(1); d.number(2); d.number(2); d.name("p"); d.name("q");
    // A count of 0xFFFFFFFF means that there is no list: no names follow, unlike the record above
    // with its count of 2. The 'x' record 0x115 uses the same value for its parameter list, and
    // its last number follows directly.
    d.ty(0x10E, 'X');   d.number(1); d.number(2); d.number(0xFFFFFFFF);
    d.ty(0x10F, 'Z');   d.number(0x02); d.number(9);
    d.ty(0x110, 'a');   d.number(1); d.number(2); d.number(3);
    d.ty(0x111, 'f');   d.number(1);
    d.ty(0x112, 'n');   d.number(1); d.number(0x108); d.number(0);
    d.ty(0x113, 's');   d.number(1); d.number(2);
    // The fourth number is the return type, the fifth the count of parameter types after it: here
    // 0x10, then two parameters, 0x10 and 0x11, then one closing number.
    d.ty(0x114, 'x');   d.number(0); d.number(0); d.number(0); d.number(0x10); d.number(2);
                        d.number(0x10); d.number(0x11); d.number(0);
    d.ty(0x115, 'x');   d.number(0); d.number(0); d.number(0); d.number(0x109); d.number(0xFFFFFFFF); d.number(0);
    d.ty(0x116, 'q');   // unknown code: no record, no fields
    d.end();
    ASSERT_EQ(loadDebug(d), 1) << error() << " " << errorText();

    std::uint32_t unitId = 0;
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("m1", &unitId), 1);
    EXPECT_EQ(unitId, unit);
    // These codes are read but make no type. Their fields still have to be consumed exactly, since
    // one number too many or too few would garble the records after them, which are checked below.
    for (std::uint32_t none : {0x100u, 0x101u, 0x102u, 0x103u, 0x107u, 0x10Du, 0x10Eu, 0x110u, 0x111u, 0x113u, 0x116u})
        EXPECT_EQ(type(none), nullptr) << std::hex << none;

    const CVType* colour = type(0x104);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetKind(), 15u);
    // The 'N' record carries no size; the reader supplies 2, the size of signed int.
    EXPECT_EQ(colour->GetSize(), 2u);
    EXPECT_STREQ(colour->GetName(), "colour");
    ASSERT_NE(RefDebugInfo::ID2Vari(blue), nullptr);
    EXPECT_EQ(RefDebugInfo::ID2Vari(blue)->GetConstValue(), 7u);
    EXPECT_EQ(RefDebugInfo::ID2Vari(red)->GetParentType(), 0x104u);
    EXPECT_EQ(RefDebugInfo::ID2Vari(red)->GetType(), 0x104u);

    EXPECT_EQ(type(0x105)->GetKind(), 20u);
    // Codes 'O' and 'P' both make pointers and differ in address class and size: class 1 with 2
    // bytes, class 2 with 4.
    EXPECT_EQ(type(0x105)->GetAddressClass(), 1u);
    EXPECT_EQ(type(0x105)->GetSize(), 2u);
    EXPECT_EQ(type(0x105)->GetRefType(), 0x03u);
    EXPECT_EQ(type(0x106)->GetAddressClass(), 2u);
    EXPECT_EQ(type(0x106)->GetSize(), 4u);
    EXPECT_EQ(type(0x106)->GetRefType(), 0x104u);

    const CVType* point = type(0x108);
    EXPECT_EQ(point->GetKind(), 13u);
    EXPECT_EQ(point->GetSize(), 4u);
    EXPECT_STREQ(point->GetName(), "point");
    ASSERT_NE(RefDebugInfo::ID2Vari(y), nullptr);
    // A member's location is a single step with operation 0x10 and the member's offset as operand.
    // Variables at fixed addresses use the same operation further down.
    EXPECT_EQ(firstStep(RefDebugInfo::ID2Vari(y))->GetOp(), 0x10u);
    EXPECT_EQ(firstStep(RefDebugInfo::ID2Vari(y))->GetOperand1(), 2u);
    EXPECT_EQ(RefDebugInfo::ID2Vari(x)->GetParentType(), 0x108u);
    EXPECT_EQ(RefDebugInfo::ID2Vari(x)->GetAccessibility(), 1u);
    EXPECT_FALSE(RefDebugInfo::ID2Vari(x)->IsBitField());

    EXPECT_EQ(type(0x109)->GetKind(), 12u);
    EXPECT_EQ(type(0x109)->GetRefType(), 0x11u);
    EXPECT_STREQ(type(0x109)->GetName(), "word");
    EXPECT_EQ(type(0x10A)->GetKind(), 14u);
    EXPECT_EQ(type(0x10B)->GetKind(), 1u);
    EXPECT_EQ(type(0x10B)->GetSize(), 2u);
    EXPECT_EQ(type(0x10C)->GetKind(), 1u);
    EXPECT_EQ(type(0x10F)->GetKind(), 16u);
    EXPECT_EQ(type(0x10F)->GetRefType(), 0x02u);
    // The record holds the highest index, 9, so the array has 10 elements.
    EXPECT_EQ(type(0x10F)->GetCount(), 10u);
    EXPECT_EQ(type(0x112)->GetKind(), 23u);
    // The referenced type is the second number of the 'n' record, not the first.
    EXPECT_EQ(type(0x112)->GetRefType(), 0x108u);
    EXPECT_EQ(type(0x114)->GetKind(), 18u);
    EXPECT_EQ(type(0x114)->GetReturnType(), 0x10u);
    EXPECT_EQ(type(0x115)->GetReturnType(), 0x109u);
}

// Each module's TY indices get ids of their own: the second module's are
// shifted by the TY records and members of the first.
TEST_F(DebugPart, TwoModulesWithTheSameIndicesGetDifferentIds) {
    Ieee695Debug d;
    d.typeBlock("one");
    d.nn("pair");
    d.ty(0x100, 'S');
    d.number(4);
    // Members take up ids as well as TY records do, so these two count in the shift for the next
    // module.
    d.member("a", 0x10, 0);
    d.member("b", 0x10, 2);
    d.nn("t1");
    d.ty(0x101, 'T');
    d.number(0x100);
    d.end();
    d.moduleBlock("one");
    d.end();
    d.typeBlock("two");
    d.nn("t2");
    d.ty(0x100, 'T');
    d.number(0x03);
    d.end();
    d.moduleBlock("two");
    d.end();
    ASSERT_EQ(loadDebug(d), 1) << error() << " " << errorText();
    EXPECT_STREQ(type(0x100)->GetName(), "pair");
    // Inside the first module the shift is zero, so the reference to 0x100 stays as written.
    EXPECT_EQ(type(0x101)->GetRefType(), 0x100u);
    // Two TY records and two members in the first module.
    ASSERT_NE(type(0x104), nullptr);
    // Index 0x100 of the second module becomes 0x100 + 4 = 0x104.
    EXPECT_STREQ(type(0x104)->GetName(), "t2");
    // References to built-in types are not shifted: 0x03 is the same type in every module.
    EXPECT_EQ(type(0x104)->GetRefType(), 0x03u);
}

// Says whether the 'g' record stands before or after the structure whose member uses it. In the
// second order the member refers to an index that has not been read yet, so its bits can be filled
// in only later.
struct BitFieldOrder {
    const char* name;
    bool gFirst;
};

class BitFields : public Ieee695LoadTest, public ::testing::WithParamInterface<BitFieldOrder> {};

// 3 bits at bit offset 13 on an unsigned int (2 bytes): offset 16 - 5 - 3 = 8,
// location operand 13 / 8 = 1, through a typedef of the base.
TEST_P(BitFields, GiveTheSameBitsWhicheverComesFirst) {
    Ieee695Debug d;
    d.typeBlock("m");
    d.nn("uint");
    d.ty(0x100, 'T');
    d.number(0x11);
    // The 'g' record holds a number, the width of 3 bits and the base type. The base is the
    // typedef 0x100, so the size has to be found by following it to 0x11.
    auto bitField = [&] {
        d.ty(0x101, 'g');
        d.number(0);
        d.number(3);
        d.number(0x100);
    };
    if (GetParam().gFirst) bitField();
    d.nn("flags");
    d.ty(0x102, 'S');
    d.number(2);
    // For a member of a bit-field type the offset counts bits, not bytes as for a plain member.
    const std::uint32_t member = d.member("mode", 0x101, 13);
    if (!GetParam().gFirst) bitField();
    d.end();
    ASSERT_EQ(loadDebug(d), 1) << error() << " " << errorText();
    const CVVariable* v = RefDebugInfo::ID2Vari(member);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsBitField());
    EXPECT_EQ(v->GetBitSize(), 3u);
    // The 5 in the sum is 13 mod 8, the bit within the byte that the location operand selects.
    EXPECT_EQ(v->GetBitOffset(), 8u);
    EXPECT_EQ(firstStep(v)->GetOperand1(), 1u);
    EXPECT_EQ(firstStep(v)->GetOp(), 0x10u);
    // The one result that depends on the order: with the 'g' record first the member keeps the
    // base as written, the typedef 0x100; filled in later, it gets the built-in type 0x11 at the
    // end of the chain.
    EXPECT_EQ(v->GetType(), GetParam().gFirst ? 0x100u : 0x11u);
}

INSTANTIATE_TEST_SUITE_P(Orders, BitFields,
                         ::testing::Values(BitFieldOrder{"GFirst", true}, BitFieldOrder{"GLater", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bit field that would wrap, a base of no known size and a chain of
// types that comes back to itself fail the part.
TEST_F(DebugPart, BitFieldsThatCannotBePlacedFailThePart) {
    struct Case {
        const char* name;
        std::uint32_t bits, offset, base;
        bool cycle;
    };
    // 17 bits do not fit a 16-bit base. In the second case 6 bits start at bit 13 mod 8 = 5 and
    // need 11, more than one byte holds. 0x30 has no known size to place the bits in.
    for (const Case& c : {Case{"wider", 17, 0, 0x11, false}, Case{"offsetPushesOut", 6, 13, 0x03, false},
                          Case{"noBuiltIn", 3, 0, 0x30, false}, Case{"cycle", 3, 0, 0x100, true}}) {
        Ieee695Debug d;
        d.typeBlock("m");
        d.nn("a");
        d.ty(0x100, 'T');
        // In the cycle case 0x100 points to 0x101 and 0x101 back to 0x100, so the search for a
        // base has to detect the loop to end at all. In the other cases the chain ends at 0x11.
        d.number(c.cycle ? 0x101 : 0x11);
        d.nn("b");
        d.ty(0x101, 'T');
        d.number(0x100);
        d.ty(0x102, 'g');
        d.number(0);
        d.number(c.bits);
        d.number(c.base);
        d.nn("s");
        d.ty(0x103, 'S');
        d.number(2);
        d.member("f", 0x102, c.offset);
        d.end();
        EXPECT_EQ(loadDebug(d), 0) << c.name;
        expectDebugPartFails(error(), errorText());
    }
}

// A module with a function holding a register, an automatic, a static and
// a nested unnamed block, and a module-level static and global.
TEST_F(DebugPart, FunctionsScopesAndVariables) {
    Ieee695Debug d;
    const std::uint32_t unit = d.moduleBlock("main.c");
    d.nn("counter");
    // The arguments are the index, the type and the attribute. The attribute decides what follows:
    // 8 and 3 take their address from an ASN record with the same index, while 1 and 2 are
    // followed by a number with the frame offset or register.
    d.atn(0x20, 0x10, 8);
    // For a variable placed by an ASN record the id is the position of that record; for an
    // automatic or register variable it is the position of the number after the ATN.
    const std::uint32_t counter = d.asn(0x20, 0x2000);
    d.nn("hidden");
    d.atn(0x21, 0x10, 3);
    d.number(0);  // attribute 3 carries one more field
    const std::uint32_t hidden = d.asn(0x21, 0x2002);
    d.nn("main");
    const std::uint32_t main = d.functionBlock(4, "main", 0, 0x100);
    d.nn("r5");
    d.atn(0x22, 0x10, 2);
    const std::uint32_t r5 = d.number(5);
    d.nn("r40");
    d.atn(0x23, 0x10, 2);
    const std::uint32_t r40 = d.number(40);
    d.nn("local");
    d.atn(0x24, 0x10, 1);
    const std::uint32_t local = d.number(4);
    d.nn("kept");
    d.atn(0x25, 0x10, 3);
    // Attribute 3 has no extra number here, unlike "hidden" above, so the reader must accept both
    // forms.
    const std::uint32_t kept = d.asn(0x25, 0x2004);
    d.nn("below");
    d.atn(0x26, 0x10, 1);
    // The value 6 written in four bytes: the length of the encoding must not change the offset
    // read.
    const std::uint32_t below = d.number(6, NumberForm::Bytes4);
    const std::uint32_t negated = [&] {
        d.nn("neg");
        d.atn(0x27, 0x10, 3);
        // The ASN value is a negated expression: minus 0x10 becomes 0xFFFFFFF0 in 32 bits.
        return d.asn(0x27, 0x10, true);
    }();
    // Kind 6 with an empty name is a bare scope, not a function. A second one is opened inside it.
    d.functionBlock(6, "", 0, 0x120);
    d.nn("inner");
    d.atn(0x28, 0x10, 1);
    const std::uint32_t inner = d.number(8);
    d.functionBlock(6, "", 0, 0x130);
    // Ends close the innermost block first: 0x13F the nested scope, the next 0x1FF the outer
    // scope, the one after it main, and the last end the module.
    d.end(0x13F);
    d.end(0x1FF);
    d.end(0x1FF);
    d.end();
    ASSERT_EQ(loadDebug(d), 1) << error() << " " << errorText();

    const CVFunction* f = RefDebugInfo::ID2Func(main);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetName(), "main");
    EXPECT_EQ(f->GetLowAddr(), 0x100u);
    EXPECT_EQ(f->GetHighAddr(), 0x1FFu);
    EXPECT_EQ(RefDebugInfo::Name2Func("main", kScopeGlobal), f);

    // What each variable should come out as; count is the number of operands its first location
    // step has.
    struct Expected {
        std::uint32_t id, op, operand, count;
        bool external;
    };
    // Register 5 fits in the operation itself, 0x50 + 5 = 0x55 with no operand, while register 40
    // needs the general operation 0x90 with the number as operand. Automatic variables use 0x91
    // with their frame offset.
    for (const Expected& e : {Expected{counter, 0x10, 0x2000, 1, true}, Expected{hidden, 0x10, 0x2002, 1, true},
                              Expected{r5, 0x55, 0, 0, false}, Expected{r40, 0x90, 40, 1, false},
                              Expected{local, 0x91, 4, 1, false}, Expected{kept, 0x10, 0x2004, 1, true},
                              Expected{below, 0x91, 6, 1, false}, Expected{negated, 0x10, 0xFFFFFFF0, 1, true},
                              Expected{inner, 0x91, 8, 1, false}}) {
        const CVVariable* v = RefDebugInfo::ID2Vari(e.id);
        ASSERT_NE(v, nullptr) << e.id;
        EXPECT_EQ(v->GetType(), 0x10u);
        EXPECT_EQ(firstStep(v)->GetOp(), e.op) << v->GetName();
        EXPECT_EQ(firstStep(v)->GetOperand1(), e.operand) << v->GetName();
        EXPECT_EQ(firstStep(v)->GetOperandCount(), e.count) << v->GetName();
        // The flag is set for each variable here that has a fixed address, even the statics
        // "hidden" and "kept". It says nothing of visibility, which the scope lookups below check.
        EXPECT_EQ(v->IsExternal(), e.external) << v->GetName();
    }

    EXPECT_NE(RefDebugInfo::Name2Vari("counter", kScopeGlobal), nullptr);
    // File and local lookups depend on the current scope, chosen by address. 0x110 lies in main
    // but before the unnamed block at 0x120, so main's own scope is selected.
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x110));
    EXPECT_EQ(RefDebugInfo::GetCurrentFileScope(), GetCppDB()->GetCurrentFileScope());
    EXPECT_NE(RefDebugInfo::Name2Vari("hidden", kScopeFile), nullptr);
    // Attribute 3 at module level keeps the name out of the global scope, whereas "counter" with
    // attribute 8 is found there.
    EXPECT_EQ(RefDebugInfo::Name2Vari("hidden", kScopeGlobal), nullptr);
    EXPECT_NE(RefDebugInfo::Name2Vari("kept", kScopeLocal), nullptr);
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetLow(), 0x100u);
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetHigh(), 0x1FFu);
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetOffsetFromPrevFBpos(), 0);
    // The outermost unnamed block ends one past its end value, a nested one at it.
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x125));
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetLow(), 0x120u);
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetHigh(), 0x200u);
    EXPECT_NE(RefDebugInfo::Name2Vari("inner", kScopeLocal), nullptr);
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x131));
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetHigh(), 0x13Fu);
    std::uint32_t unitId = 0;
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("main.c", &unitId), 1);
    EXPECT_EQ(unitId, unit);
}

// Attribute 64 carries sub-records that are read past; attribute 8 at
// module level may carry one more field.
TEST_F(DebugPart, ModuleAttributeRecordsAreReadPast) {
    Ieee695Debug d;
    d.moduleBlock("m");
    d.atn(0x20, 0x10, 64);
    // The tag 50 has to come first; the 3 after it is the number of sub-records to skip. A wrong
    // count would swallow the name record of "g" or leave a sub-record to be read as a variable.
    d.number(50);
    d.number(3);
    d.atn(1, 2, 3);  // F1 CE and three numbers, then a name
    d.name("sub");
    d.asn(4, 0x100);
    d.raw({0xE2, 0xCE, 0x05});  // the third: an ASN without its value
    d.nn("g");
    d.atn(0x21, 0x10, 8);
    // The optional extra field of attribute 8; "counter" in the test above goes without it.
    d.number(9);
    const std::uint32_t g = d.asn(0x21, 0x500);
    d.raw({0xE2, 0xD0});  // another AS record: its letter is read past
    d.ati(3);
    d.atx(2);
    d.end();
    ASSERT_EQ(loadDebug(d), 1) << error() << " " << errorText();
    ASSERT_NE(RefDebugInfo::ID2Vari(g), nullptr);
    // The right address for "g" shows that the reader was still in step after all it had skipped.
    EXPECT_EQ(firstStep(RefDebugInfo::ID2Vari(g))->GetOperand1(), 0x500u);
}

TEST_F(DebugPart, RepeatedAtnAndAsnIndicesMakeNoSecondVariable) {
    Ieee695Debug d;
    d.moduleBlock("m");
    d.functionBlock(4, "f", 0, 0x100);
    d.nn("a");
    d.atn(0x20, 0x10, 3);
    const std::uint32_t first = d.asn(0x20, 0x3000);
    const std::uint32_t again = d.asn(0x20, 0x3002);   // same ASN index: read, dropped
    // Taking a number here, as for a new index with attribute 1, would eat into the name record
    // that follows.
    d.atn(0x20, 0x10, 1);                              // same ATN index: no number follows
    // Attribute 10 (register pair), 62 and 63 with their fields.
    d.nn("pair");
    d.atn(0x21, 0x10, 10);
    // The register pair's id is the position of its first number. The location names that register
    // alone, 0x50 + 7 = 0x57, and the second number is read past.
    const std::uint32_t pair = d.number(7);
    d.number(8);
    d.nn("described");
    d.atn(0x22, 0x10, 62);
    d.number(1);
    d.number(2);
    d.nn("listed");
    d.atn(0x23, 0x10, 63);
    // The 3 announces three groups of four numbers: 0, 0, 0, 1, then 0, 0, 0, 12, then 0, 0, 0, 2.
    d.number(0);
    d.number(3);
    for (std::uint32_t v : {0u, 0u, 0u, 1u, 0u, 0u, 0u, 12u}) d.number(v);
    // The variable takes its frame offset, 12, from the second group, and its id is the position
    // just after that group, where the third begins.
    const std::uint32_t listed = d.position();
    for (std::uint32_t v : {0u, 0u, 0u, 2u}) d.number(v);
    // These records create nothing; they stand here to show that the block's end is still found
    // after them.
    d.ati(1);
    d.ati(0);
    d.atx(3);
    d.end(0x1FF);
    d.end();
    ASSERT_EQ(loadDebug(d), 1) << error() << " " << errorText();
    EXPECT_NE(RefDebugInfo::ID2Vari(first), nullptr);
    EXPECT_EQ(RefDebugInfo::ID2Vari(again), nullptr);
    ASSERT_NE(RefDebugInfo::ID2Vari(pair), nullptr);
    EXPECT_EQ(firstStep(RefDebugInfo::ID2Vari(pair))->GetOp(), 0x57u);
    const CVVariable* fromList = RefDebugInfo::ID2Vari(listed);
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(firstStep(fromList)->GetOp(), 0x91u);
    EXPECT_EQ(firstStep(fromList)->GetOperand1(), 12u);
}

TEST_F(DebugPart, RevisionFFunctionsTakeTheirFrameOffsetFromTheRun) {
    Ieee695File file;
    // This comment in the environment part tells the reader to expect a run after the start of
    // each function block, so it must be known before the debug part is read.
    file.environment.comment("REV.F");
    file.debug.moduleBlock("m");
    file.debug.functionBlock(4, "f", 0, 0x100);
    file.debug.revisionFRun(6);
    file.debug.end(0x13F);
    file.debug.functionBlock(6, "g", 0, 0x140);  // a local function: a run too
    file.debug.revisionFRun(10);
    file.debug.end(0x14F);
    file.debug.end();
    ASSERT_EQ(loadIeee(file), 1) << error() << " " << errorText();
    // Each scope is chosen by an address inside its function, 0x140 to 0x14F and 0x100 to 0x13F.
    // The two different offsets show that each function got its own run.
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x144));
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetOffsetFromPrevFBpos(), 10);
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x110));
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetOffsetFromPrevFBpos(), 6);
}

// Nothing of one load reaches the next: after a revision-F file a plain one
// reads its function blocks without a run.
TEST_F(DebugPart, RevisionFIsForgottenByTheNextLoad) {
    Ieee695File revisionF;
    revisionF.environment.comment("REV.F");
    revisionF.debug.moduleBlock("m");
    revisionF.debug.functionBlock(4, "f", 0, 0x100);
    revisionF.debug.revisionFRun(6);
    revisionF.debug.end(0x1FF);
    revisionF.debug.end();
    ASSERT_EQ(loadIeee(revisionF), 1) << errorText();
    Ieee695File plain;
    plain.debug.moduleBlock("m");
    plain.debug.functionBlock(4, "f", 0, 0x100);
    // No run comes before this end. If the setting had stayed on, the reader would look for a run
    // where the end record stands.
    plain.debug.end(0x1FF);
    plain.debug.end();
    ASSERT_EQ(loadIeee(plain), 1) << errorText();
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x110));
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetOffsetFromPrevFBpos(), 0);
}

// Only the exact comment switches the run on; otherwise a function block
// has none.
TEST_F(DebugPart, OtherCommentsLeaveRevisionFOff) {
    // A different case, a longer text and a mere prefix: each rules out one kind of loose
    // comparison.
    for (const char* comment : {"rev.f", "REV.FX", "REV."}) {
        Ieee695File file;
        file.environment.comment(comment);
        file.debug.moduleBlock("m");
        file.debug.functionBlock(4, "f", 0, 0x100);
        file.debug.end(0x1FF);
        file.debug.end();
        ASSERT_EQ(loadIeee(file), 1) << comment << " " << errorText();
        ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x110));
        EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetOffsetFromPrevFBpos(), 0);
    }
}

// A named local block inside a function opens its scope inside it, so the
// enclosing function's end still closes the function and not the file.
TEST_F(DebugPart, NamedLocalFunctionNestsInsideItsFunction) {
    Ieee695Debug d;
    d.moduleBlock("m");
    d.functionBlock(4, "outer", 0, 0x100);
    // Kind 6 with a name is a function with an id of its own, unlike the unnamed blocks of the
    // same kind.
    const std::uint32_t helper = d.functionBlock(6, "helper", 0, 0x180);
    d.end(0x18F);
    // This name comes after the helper's end, so it belongs to "outer" again. The lookup of
    // "after" below fails if the helper's end closed the wrong scope.
    d.nn("after");
    d.atn(0x20, 0x10, 1);
    d.number(2);
    d.end(0x1FF);
    d.nn("fileVar");
    d.atn(0x21, 0x10, 3);
    d.number(0);
    d.asn(0x21, 0x4000);
    d.end();
    ASSERT_EQ(loadDebug(d), 1) << error() << " " << errorText();
    ASSERT_NE(RefDebugInfo::ID2Func(helper), nullptr);
    EXPECT_EQ(RefDebugInfo::ID2Func(helper)->GetHighAddr(), 0x18Fu);
    // 0x110 lies in "outer" and outside the helper, which covers 0x180 to 0x18F.
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x110));
    EXPECT_EQ(RefDebugInfo::GetCurrentScope()->GetHigh(), 0x1FFu);
    EXPECT_NE(RefDebugInfo::Name2Vari("after", kScopeLocal), nullptr);
    EXPECT_NE(RefDebugInfo::Name2Vari("fileVar", kScopeFile), nullptr);
}

// The grammar allows an unnamed block straight in a module block; with no
// function around it its variables are the module's.
TEST_F(DebugPart, UnnamedBlockOutsideFunctionsKeepsItsVariablesInTheFile) {
    Ieee695Debug d;
    d.moduleBlock("m");
    d.functionBlock(6, "", 0, 0x300);
    d.nn("blockVar");
    d.atn(0x20, 0x10, 1);
    const std::uint32_t id = d.number(2);
    d.end(0x30F);
    // The function is there to give the module an address: choosing the scope at 0x110 makes its
    // file scope current, and there "blockVar" is looked up.
    d.functionBlock(4, "f", 0, 0x100);
    d.end(0x1FF);
    d.end();
    ASSERT_EQ(loadDebug(d), 1) << error() << " " << errorText();
    ASSERT_NE(RefDebugInfo::ID2Vari(id), nullptr);
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x110));
    EXPECT_NE(RefDebugInfo::Name2Vari("blockVar", kScopeFile), nullptr);
}

TEST_F(DebugPart, LineBlocksWithIncludedFiles) {
    Ieee695Debug d;
    // Lines need a compilation unit to belong to; without a module block before them the load is
    // refused, as the test for error 1585 shows.
    d.moduleBlock("m");
    d.end();
    // The path is converted before it is stored: a leading //d/ becomes the drive d: and slashes
    // turn into backslashes. A relative name such as inc/b.h has just its slashes changed.
    d.lineBlock("//d/src/a.c");
    d.lineNumber(10);
    d.lineAddress(0x100);
    d.nestedLineBlock("inc/b.h");
    d.lineNumber(3);
    d.lineAddress(0x110);
    d.end();
    // After the included file's end the lines count for a.c again.
    d.lineNumber(11);
    d.lineAddress(0x120);
    d.nn("ignored");
    d.ati(0);
    d.atx(1);
    d.end();
    ASSERT_EQ(loadDebug(d), 1) << error() << " " << errorText();
    std::uint32_t address = 0;
    EXPECT_EQ(SRCLINE_LineToAddr("d:\\src\\a.c", 10, &address), 1);
    EXPECT_EQ(address, 0x100u);
    EXPECT_EQ(SRCLINE_LineToAddr("d:\\src\\a.c", 11, &address), 1);
    EXPECT_EQ(address, 0x120u);
    EXPECT_EQ(SRCLINE_LineToAddr("inc\\b.h", 3, &address), 1);
    EXPECT_EQ(address, 0x110u);
    std::uint32_t unit = 0;
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("m", &unit), 1);
    const char* source = nullptr;
    ASSERT_EQ(RefDebugInfo::GetFirstSrcName(unit, &source), 1);
    EXPECT_STREQ(source, "d:\\src\\a.c");
}

TEST_F(DebugPart, AsmModuleBlocksMakeObjectsLocalSymbolsAndSections) {
    Ieee695File file;
    // The section records of the sections part; the second argument of moduleSection below refers
    // to them by index.
    file.sections.section(1, "AS", 'P', "program");
    file.sections.section(2, "C", 0, "work");
    Ieee695Debug& d = file.debug;
    d.asmModule("startup", false, false);
    d.nn("entry");
    // The attribute selects the table: 0 makes a local label, 17 a local symbol, 16 a bit in a
    // single value, and 49 with 48 a bit given in two halves.
    d.asmAttribute(0);
    d.asmValue(0x8000);
    d.nn("COUNT");
    d.asmAttribute(17, true);
    d.asmValue(12);
    d.nn("PORT");
    d.asmAttribute(16);
    d.asmValue(0x1235);
    d.nn("RDYB");
    // The bit number comes first, under the name with a B added, and the address follows under the
    // plain name. Together they make one entry, RDY at 0x3E0 bit 2, so neither half may be listed
    // on its own.
    d.asmAttribute(49);
    d.asmValue(2);
    d.nn("RDY");
    d.asmAttribute(48);
    d.asmValue(0x3E0);
    d.moduleSection(1, 1, 0x8000, 0x40);
    d.moduleSection(2, 2, 0x400, 0, true);  // size 0: no section
    d.end();
    ASSERT_EQ(loadIeee(file), 1) << error() << " " << errorText();
    ASSERT_EQ(sectionCount(), 1);
    // The local lookups below work on the selected object, so it has to be chosen first. Labels,
    // symbols and bits are each numbered from 0.
    ASSERT_EQ(SYMTAB_SetObjScope("startup"), 1);
    std::uint32_t value = 0, address = 0, bit = 0;
    const char* name = nullptr;
    ASSERT_EQ(SYMTAB_GetLocalLabel(0, &name, &value), 1);
    EXPECT_STREQ(name, "entry");
    EXPECT_EQ(value, 0x8000u);
    ASSERT_EQ(SYMTAB_GetLocalSym(0, &name, &value), 1);
    EXPECT_STREQ(name, "COUNT");
    ASSERT_EQ(SYMTAB_GetLocalBit(0, &name, &address, &bit), 1);
    EXPECT_STREQ(name, "PORT");
    // The value 0x1235 packs a word number and a bit: 0x1235 >> 4 is 0x123, times 2 gives the byte
    // address 0x246, and the low four bits give bit 5.
    EXPECT_EQ(address, 0x246u);
    EXPECT_EQ(bit, 5u);
    ASSERT_EQ(SYMTAB_GetLocalBit(1, &name, &address, &bit), 1);
    EXPECT_STREQ(name, "RDY");
    EXPECT_EQ(address, 0x3E0u);
    EXPECT_EQ(bit, 2u);
}

TEST_F(DebugPart, AsmModuleSectionsMustBeKnown) {
    // The first pair has a good index but an unknown type, 6; the second a good type but index 9,
    // which the sections part does not define.
    for (const auto& [type, index] : {std::pair<std::uint32_t, std::uint32_t>{6, 1}, {1, 9}}) {
        Ieee695File file;
        file.sections.section(1, "AS", 'P', "program");
        file.debug.asmModule("m");
        file.debug.moduleSection(type, index, 0, 4);
        file.debug.end();
        EXPECT_EQ(loadIeee(file), 0);
        expectDebugPartFails(error(), errorText());
        // The symbol file makes the sections with cross type 5.
        EXPECT_EQ(loadIeee(file, 5, 5), 1) << errorText();
        // With cross type 5 the same block is accepted but makes no section, so the type and index
        // are not held against it.
        EXPECT_EQ(sectionCount(), 0);
    }
}

// Each case is a debug part that must fail with the part's name.
struct BrokenDebug {
    const char* name;
    void (*write)(Ieee695Debug&);
};

class BrokenDebugParts : public Ieee695LoadTest, public ::testing::WithParamInterface<BrokenDebug> {};

TEST_P(BrokenDebugParts, FailWithThePartsName) {
    Ieee695Debug d;
    GetParam().write(d);
    EXPECT_EQ(loadDebug(d), 0);
    expectDebugPartFails(error(), errorText());
}

// Opens one function and then depth unnamed blocks inside it, all closed properly. The function
// counts as a level too, so the nesting is depth + 1.
void nestedLocals(Ieee695Debug& d, int depth) {
    d.moduleBlock("m");
    d.functionBlock(4, "f", 0, 0x100);
    for (int i = 0; i < depth; ++i) d.functionBlock(6, "", 0, 0x100);
    for (int i = 0; i < depth; ++i) d.end(0x1FF);
    d.end(0x1FF);
    d.end();
}

// The module block is closed before the line blocks start and adds no level, so here the nesting
// is exactly depth.
void nestedLines(Ieee695Debug& d, int depth) {
    d.moduleBlock("m");
    d.end();
    for (int i = 0; i < depth; ++i) d.lineBlock("a.s", false);
    for (int i = 0; i < depth; ++i) d.end();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDebugParts,
    ::testing::Values(
        BrokenDebug{"LocalBlocksNested257Deep", [](Ieee695Debug& d) { nestedLocals(d, 256); }},
        BrokenDebug{"LineBlocksNested257Deep", [](Ieee695Debug& d) { nestedLines(d, 257); }},
        BrokenDebug{"LineAddressBeforeAnyLine",
                    [](Ieee695Debug& d) {
                        // The module is there so that the missing line number is the cause, not a
                        // missing compilation unit, which gives another error.
                        d.moduleBlock("m");
                        d.end();
                        d.lineBlock("a.s");
                        d.lineAddress(0x100);
                        d.end();
                    }},
        BrokenDebug{"ModuleAsnWithoutVariableAttribute",
                    [](Ieee695Debug& d) {
                        d.moduleBlock("m");
                        d.atn(0x20, 0x10, 5);
                        d.asn(0x20, 0x100);
                        d.end();
                    }},
        BrokenDebug{"Attribute64WithoutTag",
                    [](Ieee695Debug& d) {
                        d.moduleBlock("m");
                        d.atn(0x20, 0x10, 64);
                        // Attribute 64 needs the tag 50 here; 49 is one off.
                        d.number(49);
                        d.end();
                    }},
        BrokenDebug{"CountBeyondTheFile",
                    [](Ieee695Debug& d) {
                        d.typeBlock("m");
                        d.ty(0x100, 'X');
                        d.number(0);
                        d.number(0);
                        // Unlike 0xFFFFFFFF, which means no list, this is a real count, and it
                        // promises more names than the file can hold.
                        d.number(0x7FFFFFFF);
                        d.end();
                    }},
        BrokenDebug{"EmptyBitNumberHalf",
                    [](Ieee695Debug& d) {
                        d.asmModule("m");
                        // The name of a bit-number half is its symbol's name with one letter
                        // added, as in RDYB for RDY, so an empty name cannot belong to one.
                        d.nn("");
                        d.asmAttribute(49);
                        d.asmValue(2);
                        d.end();
                    }},
        BrokenDebug{"UnknownAsmTypeCode",
                    [](Ieee695Debug& d) {
                        d.asmModule("m");
                        d.nn("x");
                        d.asmAttribute(33);
                        d.asmValue(2);
                        d.end();
                    }},
        BrokenDebug{"FunctionBlockInsideAFunction",
                    [](Ieee695Debug& d) {
                        d.moduleBlock("m");
                        d.functionBlock(4, "f", 0, 0x100);
                        // Inside a function, blocks of kind 6 may nest but a second block of kind
                        // 4 may not.
                        d.functionBlock(4, "g", 0, 0x100);
                        d.end(0);
                        d.end(0);
                        d.end();
                    }},
        BrokenDebug{"UnknownRecordInAModule",
                    [](Ieee695Debug& d) {
                        d.moduleBlock("m");
                        d.byte(0xE5);
                        d.end();
                    }},
        BrokenDebug{"ModuleEndsWithTheFile", [](Ieee695Debug& d) { d.moduleBlock("m"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DebugPart, LocalBlocksNested256DeepAreRead) {
    Ieee695Debug d;
    // 255 blocks and the function make 256 levels, the deepest nesting accepted.
    nestedLocals(d, 255);
    EXPECT_EQ(loadDebug(d), 1) << errorText();
    Ieee695Debug lines;
    nestedLines(lines, 256);
    EXPECT_EQ(loadDebug(lines), 1) << errorText();
}

// The database refuses what it has no scope for: the load fails naming the
// record, not succeeding with it missing.
TEST_F(DebugPart, RefusedRegistrationsFailTheLoadWith1585) {
    Ieee695Debug automaticAtFileLevel;
    automaticAtFileLevel.moduleBlock("m");
    automaticAtFileLevel.nn("orphan");
    automaticAtFileLevel.atn(0x20, 0x10, 1);
    // The position is kept because the error text must name the same record, in upper-case
    // hexadecimal without leading zeros.
    const std::uint32_t at = automaticAtFileLevel.asn(0x20, 4);
    automaticAtFileLevel.end();
    EXPECT_EQ(loadDebug(automaticAtFileLevel), 0);
    EXPECT_EQ(error(), 1585u);
    char expected[96];
    std::snprintf(expected, sizeof expected, "Variable 'orphan' at position 0x%X of the debug information part.", at);
    EXPECT_EQ(errorText(), expected);
    // The module itself was read before the refusal, yet nothing of it may remain in the tables.
    EXPECT_TRUE(tablesEmpty());

    Ieee695Debug linesWithoutUnit;
    // There is no module block before the lines, so the database has no unit to attach them to.
    linesWithoutUnit.lineBlock("a.s");
    linesWithoutUnit.end();
    EXPECT_EQ(loadDebug(linesWithoutUnit), 0);
    EXPECT_EQ(error(), 1585u);
}

TEST_F(DebugPart, CancelAfterABlockEndsWith1553) {
    Ieee695Debug d;
    d.moduleBlock("m");
    d.end();
    // A second module leaves work to do when the cancel takes effect after the first block.
    d.moduleBlock("n");
    d.end();
    ui_->cancelProgress(1);
    EXPECT_EQ(loadDebug(d), 0);
    EXPECT_EQ(error(), 1553u);
    // A cancelled load has its own number and no text, as no record is to blame. The module
    // already read is cleared away as after a failure.
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(tablesEmpty());
}

}  // namespace
}  // namespace qel::core::loaders::test
