// Value and type texts of scalar answers, from records made here: every
// base type in the three radixes and both forms, floating-point classes,
// the base names and the print forms' answers that need no target.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "core/api/cexp.h"
#include "core/api/err.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/format/number_texts.h"
#include "core/expr/format/type_texts.h"
#include "core/expr/format/value_texts.h"
#include "printed_texts.h"

namespace {

namespace K = TypeKind;
using namespace qel::core::expr::format;

using qel::test::PrintedTexts;

// Each buffer starts as "x", so a test that expects an empty text also proves that the call wrote
// one, and did not just leave the buffer alone.
PrintedTexts watch(ANSWER_tag* a, int radix) {
    char type[1024] = "x", value[1024] = "x", detail[10240] = "x";
    const std::int32_t r = CEXP_Print_Watch_DATA_QDB(a, type, value, detail, Radix(radix));
    return {r, type, value, detail};
}

// Works as watch does but through the script form, whose result, error number and texts differ for
// the same answer. The expected texts of the two forms are therefore kept apart throughout.
PrintedTexts script(ANSWER_tag* a, int radix) {
    char type[1024] = "x", value[1024] = "x", detail[16384] = "x";
    const std::int32_t r = CEXP_Print_Watch_DATA_SCRI(a, type, value, detail, Radix(radix));
    return {r, type, value, detail};
}

// The answer keeps only a pointer to the type record, so the record must outlive it. Fields not
// set here stay zero or null. The kind picks how the answer is printed: the tests pass 3 for a bit
// field and 5 for a register value.
ANSWER_tag valueOf(const CVType& type, std::uint32_t value, std::uint32_t high = 0,
                   std::int32_t kind = 1) {
    ANSWER_tag a{};
    a.kind = kind;
    a.type = &type;
    a.value = value;
    a.value_high = high;
    return a;
}

std::uint32_t floatBits(float f) { return std::bit_cast<std::uint32_t>(f); }

// An 8-byte value is split over value (low word) and high. Smaller types leave high at 0, and
// value may carry more bits than the type has, which the printed text must drop.
struct ScalarRow {
    const CVType* type;
    std::uint32_t value, high;
    int radix;
    const char* watchText;
    const char* scriptText;
};

class ValueTexts : public ::testing::Test {
protected:
    // The evaluator's assigned flag outlives a test. While it is set both print forms return 0
    // with error 6403, so a flag left over would empty the texts expected here.
    void SetUp() override { qel::core::expr::expressionEvaluator().assigned = false; }

    // The arguments are kind, size in bytes and signedness. The plain int records have 2 bytes,
    // while int4 has the same kind with 4, so a printer that took the width from the kind alone
    // would fail on int4.
    CVBaseType schar{K::kChar, 1, true}, uchar{K::kChar, 1, false}, sint{K::kInt, 2, true},
        uint{K::kInt, 2, false}, sshort{K::kShort, 2, true}, slong{K::kLong, 4, true},
        ulong{K::kLong, 4, false}, dbl{K::kDouble, 8, true}, flt{K::kFloat, 4, true},
        sll{K::kLongLong, 8, true}, ull{K::kLongLong, 8, false}, boolean{K::kBool, 1, false},
        wchar{K::kWchar, 2, false}, swchar{K::kWchar, 2, true}, int4{K::kInt, 4, true},
        voidType{K::kVoid, 0, false};
};

TEST_F(ValueTexts, ScalarsInEveryRadixAndForm) {
    // The bits of 1.0 are 0x3FF0000000000000, so the high word is 0x3FF00000 and the low word 0.
    // Both go into the answer separately.
    const std::uint64_t one = std::bit_cast<std::uint64_t>(1.0);
    const std::uint32_t oneHigh = static_cast<std::uint32_t>(one >> 32);
    // Size cuts the value first, then signedness decides the decimal text: 0xFFFFFFFE in a
    // one-byte signed char is 0xFE, shown as -2 with the octal escape \376. In decimal the script
    // form puts hex first for chars and for the short, int and long types, but floating-point,
    // long long, bool and wchar_t values read the same in both forms. In the other radixes it
    // drops the character that the watch form adds.
    const ScalarRow rows[] = {
        {&schar, 'A', 0, 0, "0x41 'A'", "0x41"},
        {&schar, 'A', 0, 1, "01000001B 'A'", "01000001B"},
        {&schar, 'A', 0, 2, "65 'A'", "0x41 'A'"},
        {&schar, 0xFFFFFFFE, 0, 2, "-2 '\\376'", "0xFE '\\376'"},
        {&uchar, 200, 0, 2, "200 '\\310'", "0xC8 '\\310'"},  // escapes as gdb writes them
        {&schar, 0, 0, 0, "0x0 '\\000'", "0x0"},  // a 0 byte does not end the text
        {&schar, 7, 0, 2, "7 '\\a'", "0x7 '\\a'"},
        {&schar, '\\', 0, 2, "92 '\\\\'", "0x5C '\\\\'"},
        {&schar, '\'', 0, 0, "0x27 '\\''", "0x27"},
        {&uchar, 0x7F, 0, 2, "127 '\\177'", "0x7F '\\177'"},
        {&sshort, 0xFFFFFFFF, 0, 0, "0xFFFF", "0xFFFF"},
        {&sshort, 0xFFFFFFFF, 0, 2, "-1", "0xFFFF (-1)"},
        {&sint, 1234, 0, 1, "0000010011010010B", "0000010011010010B"},
        {&uint, 0xFFFF, 0, 2, "65535", "0xFFFF (65535)"},
        {&slong, 0xFFFFFFFB, 0, 2, "-5", "0xFFFFFFFB (-5)"},
        {&ulong, 0xFFFFFFFB, 0, 2, "4294967291", "0xFFFFFFFB (4294967291)"},
        {&int4, 0x12345678, 0, 0, "0x12345678", "0x12345678"},  // the record's size decides
        {&int4, 0xFFFFFFFF, 0, 2, "-1", "0xFFFFFFFF (-1)"},
        {&flt, floatBits(1.5f), 0, 0, "0x3FC00000", "0x3FC00000"},
        {&flt, floatBits(1.5f), 0, 1, "00111111110000000000000000000000B",
         "00111111110000000000000000000000B"},
        {&flt, floatBits(1.5f), 0, 2, "1.50000000E+000", "1.50000000E+000"},
        {&flt, floatBits(-2.5e-12f), 0, 2, "-2.49999999E-012", "-2.49999999E-012"},
        {&flt, 0, 0, 2, "0.00000000E+000", "0.00000000E+000"},
        {&dbl, static_cast<std::uint32_t>(one), oneHigh, 0, "0x3FF0000000000000",
         "0x3FF0000000000000"},
        {&dbl, 0, 0x40040000, 2, "2.5000000000000000E+000", "2.5000000000000000E+000"},
        {&dbl, 0, 0x40590000, 2, "1.0000000000000000E+002", "1.0000000000000000E+002"},
        {&sll, 7, 5, 0, "0x500000007", "0x500000007"},
        {&sll, 7, 5, 2, "21474836487", "21474836487"},
        {&sll, 0xFFFFFFFF, 0xFFFFFFFF, 2, "-1", "-1"},
        {&ull, 0xFFFFFFFF, 0xFFFFFFFF, 2, "18446744073709551615", "18446744073709551615"},
        {&boolean, 1, 0, 0, "0x1", "0x1"},
        {&boolean, 1, 0, 1, "1B", "1B"},
        {&boolean, 0, 0, 1, "0B", "0B"},
        {&boolean, 1, 0, 2, "1", "1"},
        {&wchar, 0x41, 0, 2, "65", "65"},
        {&swchar, 0xFFFF, 0, 2, "65535", "65535"},  // taken unsigned either way
        {&wchar, 0x41, 0, 1, "0000000001000001B", "0000000001000001B"},
        {&sint, 1234, 0, 5, "1234", "0x4D2 (1234)"},  // any other radix is decimal
    };
    for (const ScalarRow& r : rows) {
        SCOPED_TRACE(std::string(r.watchText) + " radix " + std::to_string(r.radix));
        ANSWER_tag a = valueOf(*r.type, r.value, r.high);
        const PrintedTexts w = watch(&a, r.radix);
        EXPECT_EQ(w.result, 1);
        EXPECT_EQ(w.value, r.watchText);
        EXPECT_EQ(w.detail, "");
        // The print calls take a pointer to a non-const answer, so a fresh one is built for the
        // script form. Its text then can't depend on anything the watch call may have changed.
        a = valueOf(*r.type, r.value, r.high);
        EXPECT_EQ(script(&a, r.radix).value, r.scriptText);
    }
    // Binary shows one digit per bit, high word first: 0x3FF00000 gives 001111111111 and 20 zeros,
    // the low word adds 32 more zeros, and B ends the text, 64 digits in all.
    const std::string longDoubleBinary = [&] {
        ANSWER_tag a = valueOf(dbl, static_cast<std::uint32_t>(one), oneHigh);
        return watch(&a, 1).value;
    }();
    EXPECT_EQ(longDoubleBinary, "0011111111110000000000000000000000000000000000000000000000000000B");
}

TEST_F(ValueTexts, FloatingPointClasses) {
    // An exponent of all ones is an infinity if the fraction is zero and a NaN otherwise; a zero
    // exponent with a nonzero fraction is denormalized. The sign shows for infinities and for
    // zero, but NaN and denormalized texts have none: 0x00000001 and 0x80000001 read alike.
    const struct {
        std::uint32_t bits;
        const char* text;
    } floats[] = {
        {0x7F800000, "(Inf)"},
        {0xFF800000, "(-Inf)"},
        {0x7FC00000, "(NaN)"},
        {0xFFC00001, "(NaN)"},
        {0x00000001, "(denormalized numbers)"},
        {0x80000001, "(denormalized numbers)"},
        {0x80000000, "-0.00000000E+000"},
        {0x00800000, "1.17549435E-038"},  // the smallest normal value
    };
    for (const auto& f : floats) {
        EXPECT_EQ(floatText(f.bits), f.text) << std::hex << f.bits;
    }
    // The class depends on both words. High word 0x7FF00000 is an infinity with low word 0 but a
    // NaN with low word 1, and a high word of 0 is zero or denormalized depending on the low word.
    const struct {
        std::uint32_t high, low;
        const char* text;
    } doubles[] = {
        {0x7FF00000, 0, "(Inf)"},
        {0xFFF00000, 0, "(-Inf)"},
        {0x7FF00000, 1, "(NaN)"},
        {0xFFF80000, 0, "(NaN)"},
        {0, 1, "(denormalized numbers)"},
        {0x00000001, 0, "(denormalized numbers)"},
        {0, 0, "0.0000000000000000E+000"},
        {0x3FF80000, 0, "1.5000000000000000E+000"},
    };
    // doubleText takes the high word first, the reverse of the order in ScalarRow.
    for (const auto& d : doubles) {
        EXPECT_EQ(doubleText(d.high, d.low), d.text) << std::hex << d.high << " " << d.low;
    }
}

TEST_F(ValueTexts, BaseNamesOfEveryKind) {
    CVBaseType sll2{K::kLongLong, 8, true}, ld{K::kLongDouble, 8, true},
        uwchar{K::kWchar, 2, false}, func{K::kFunction, 0, false};
    // These records get a kind, and some also a name. The two left unnamed show that the keyword
    // keeps its trailing space when nothing follows it, as in "struct ".
    CVClassType anonymous, tagged, anonymousUnion, e, cls;
    anonymous.SetKind(K::kStructure);
    tagged.SetKind(K::kStructure);
    tagged.SetName("S");
    anonymousUnion.SetKind(K::kUnion);
    e.SetKind(K::kEnumeration);
    e.SetName("color");
    cls.SetKind(K::kClass);
    cls.SetName("Derived");
    // Signedness is part of the name for the char, short, int, long and long long types, but not
    // for wchar_t: swchar and uwchar give the same text.
    const struct {
        const CVType* type;
        const char* name;
    } rows[] = {
        {&voidType, "void"},        {&schar, "signed char"},       {&uchar, "unsigned char"},
        {&sint, "signed int"},      {&uint, "unsigned int"},       {&sshort, "signed short"},
        {&slong, "signed long"},    {&ulong, "unsigned long"},     {&dbl, "double"},
        {&flt, "float"},            {&sll2, "signed long long"},   {&ull, "unsigned long long"},
        {&ld, "long double"},       {&boolean, "bool"},            {&uwchar, "wchar_t"},
        {&swchar, "wchar_t"},       {&anonymous, "struct "},       {&tagged, "struct S"},
        {&anonymousUnion, "union "}, {&e, "enum color"},           {&cls, "class Derived"},
        {&func, "()"},
    };
    for (const auto& r : rows) EXPECT_EQ(baseTypeName(r.type), r.name);
    // The decorated text of a structure ends in a space that its base name lacks. The last
    // argument appends a reference mark, and a null type gives an empty text instead of failing.
    EXPECT_EQ(decoratedTypeText(&tagged, nullptr, false), "struct S ");
    EXPECT_EQ(decoratedTypeText(&sint, nullptr, true), "signed int &");
    EXPECT_EQ(decoratedTypeText(nullptr, nullptr, false), "");
}

TEST_F(ValueTexts, AnswersWithoutATarget) {
    // Null answer and inactive answers.
    PrintedTexts w = watch(nullptr, 2);
    // The two forms disagree on a null answer: watch counts it as success and gives two spaces as
    // the type, while script returns 0, sets error 6404 and leaves the type empty.
    EXPECT_EQ(w.result, 1);
    EXPECT_EQ(w.type, "  ");
    EXPECT_EQ(w.value, "<syntax error>");
    PrintedTexts s = script(nullptr, 2);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(ERR_GetErrID(), 6404u);
    EXPECT_EQ(s.value, "<syntax error>");
    EXPECT_EQ(s.type, "");
    // Kinds 0 and 7 both count as not active. Again only the script form reports a failure, this
    // time with error 6401.
    for (std::int32_t kind : {0, 7}) {
        ANSWER_tag a{};
        a.kind = kind;
        w = watch(&a, 2);
        EXPECT_EQ(w.result, 1);
        EXPECT_EQ(w.value, "<not active>");
        EXPECT_EQ(w.type, "  ");
        s = script(&a, 2);
        EXPECT_EQ(s.result, 0);
        EXPECT_EQ(ERR_GetErrID(), 6401u);
        EXPECT_EQ(s.value, "<not active>");
    }
    // A constant: no type.
    ANSWER_tag constant{};
    // Value initialisation left the type null, and that is what makes this kind 1 answer a
    // constant. The watch form refuses it with 6402, whereas the script form prints it.
    constant.kind = 1;
    constant.value = 0xFFFFFFFE;
    EXPECT_EQ(watch(&constant, 2).result, 0);
    EXPECT_EQ(ERR_GetErrID(), 6402u);
    // With no type to give a size, the constant is taken as 32 bits and signed: 0xFFFFFFFE has 32
    // binary digits and reads as -2.
    const struct {
        int radix;
        const char* text;
    } immediate[] = {{0, "0xFFFFFFFE"},
                     {1, "11111111111111111111111111111110B"},
                     {2, "0xFFFFFFFE (-2)"}};
    for (const auto& r : immediate) {
        s = script(&constant, r.radix);
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(s.type, "[Immediate]");
        EXPECT_EQ(s.value, r.text);
    }
    // Register value, reference value, unknown kind.
    ANSWER_tag reg = valueOf(sint, 5, 0, 5);
    // Kind 5 prints its value as kind 1 does and only puts "register " before the type.
    w = watch(&reg, 2);
    EXPECT_EQ(w.type, "register signed int");
    EXPECT_EQ(w.value, "5");
    ANSWER_tag ref = valueOf(sint, 5);
    ref.is_reference = 1;
    EXPECT_EQ(watch(&ref, 2).type, "signed int &");
    ANSWER_tag odd = valueOf(sint, 5, 0, 9);
    w = watch(&odd, 2);
    EXPECT_EQ(w.result, 1);
    // An unknown kind still returns 1 but empties all three texts, so the result alone does not
    // tell that something was shown.
    EXPECT_EQ(w.type + w.value + w.detail, "");
    // After an assignment nothing is shown.
    qel::core::expr::expressionEvaluator().assigned = true;
    ANSWER_tag v = valueOf(sint, 5);
    w = watch(&v, 2);
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(ERR_GetErrID(), 6403u);
    EXPECT_EQ(w.type + w.value + w.detail, "");
    s = script(&v, 2);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(ERR_GetErrID(), 6403u);
    // The checks above don't stop the test when they fail, so this reset is reached even then.
    qel::core::expr::expressionEvaluator().assigned = false;
}

TEST_F(ValueTexts, BitFieldAndAddressValues) {
    CVMemberVariable field;
    field.SetBitField(1);
    field.SetBitSize(3);
    // The value has all its bits set, but only the field's 3 count: masked they are 0x7 or 111B,
    // and with the sign taken from the top one of the three they are -1.
    ANSWER_tag a = valueOf(sint, 0xFFFFFFFF, 0, 3);
    a.member = &field;
    const struct {
        int radix;
        const char* watchText;
        const char* scriptText;
    } rows[] = {{0, "0x7", "0x7"}, {1, "111B", "111B"}, {2, "-1", "0x7 (-1) [111B]"}};
    for (const auto& r : rows) {
        const PrintedTexts w = watch(&a, r.radix);
        EXPECT_EQ(w.type, "signed int :3");
        EXPECT_EQ(w.value, r.watchText);
        EXPECT_EQ(script(&a, r.radix).value, r.scriptText);
    }
    // The same three bits under an unsigned type stay 7, so the sign extension depends on the type
    // and not on the field.
    ANSWER_tag u = valueOf(uint, 7, 0, 3);
    u.member = &field;
    EXPECT_EQ(script(&u, 2).value, "0x7 (7) [111B]");

    ANSWER_tag address{};
    // A kind 4 answer prints its address, in hex even under the decimal radix, and its type gains
    // a reference mark. With is_reference set, a second mark follows.
    address.kind = 4;
    address.type = &sint;
    address.address = 0x8000;
    PrintedTexts w = watch(&address, 2);
    EXPECT_EQ(w.type, "signed int &");
    EXPECT_EQ(w.value, "0x8000");
    address.is_reference = 1;
    EXPECT_EQ(watch(&address, 2).type, "signed int & &");
    CVClassType s;
    s.SetKind(K::kStructure);
    s.SetName("S");
    // The structure's text already ends in a space, so the mark comes after two.
    address.type = &s;
    address.is_reference = 0;
    EXPECT_EQ(watch(&address, 2).type, "struct S  &");
}

TEST_F(ValueTexts, TheDisplayStringFlagKeepsAnyValue) {
    // A value other than 0 and 1 must come back unchanged. The flag is set to 0 at the end because
    // other tests' char texts depend on it.
    CEXP_Set_Disp_String(2);
    EXPECT_EQ(CEXP_Get_Disp_String(), 2);
    CEXP_Set_Disp_String(0);
    EXPECT_EQ(CEXP_Get_Disp_String(), 0);
}

}  // namespace
