// The print forms over the written program, its data in qelvarsim: type
// texts of every shape, pointers with their pointees or char texts, arrays,
// functions, the member listing and the RAM-monitor form.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chain_text.h"
#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/err.h"
#include "core/api/in1.h"
#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/cv_variable.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/format/type_texts.h"
#include "core/target/error_state.h"
#include "printed_texts.h"
#include "tests/support/target_fixture.h"
#include "written_program_fixture.h"

namespace qel::test {
namespace {

using namespace written;

// Scratch address for bytes and structures that the tests place themselves, away from the
// addresses that the expected texts below show for the program's own data.
constexpr std::uint32_t kFree = 0x9000;
constexpr std::uint32_t kIntTypeId = 3;
// Location operation whose operand is added to the structure's address. The wide structure below
// uses it to give each member its offset.
constexpr std::uint32_t kPlusUconst = 0x23;

// Writes upper-case hex without leading zeros, as the print forms do: 10 becomes "0xA". The
// longest text for a 32-bit int is ten characters, so the buffer is large enough.
std::string hexOf(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

class WatchPrint : public TargetTest {
protected:
    // A skip or a failed ASSERT leaves only the function it occurs in, so the base class's skip
    // has to be asked for here before connecting. The program's types and its data in memory must
    // both be in place before a test evaluates anything.
    void SetUp() override {
        TargetTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(connect({}));
        writeProgram();
        for (const Bytes& b : programData()) poke(b.address, b.bytes);
        ASSERT_EQ(IN1_Put_reg(kRegFb, static_cast<std::int32_t>(written::kFb)), 1);
        ASSERT_EQ(IN1_Put_reg(kRegR0, 0x1234), 1);
        ASSERT_EQ(IN1_Put_reg(kRegA0, static_cast<std::int32_t>(kGi)), 1);
        // The display string flag is kept between calls, so each test starts from 0 and turns it
        // on itself where it wants char texts.
        CEXP_Clear_UpDown_Addr();
        CEXP_Set_Disp_String(0);
    }
    // Runs even when SetUp returned early. The debug information goes before the base class ends
    // the test's target.
    void TearDown() override {
        CEXP_Set_Disp_String(0);
        LoadDebugInfo::Clear();
        TargetTest::TearDown();
    }

    // Parses the text into a node chain and evaluates it in the given scope. The chain is freed on
    // return, so callers work with the answer alone, and they don't free it. Clearing the error
    // state first makes an error number in a failure message belong to this expression.
    ANSWER_tag* evaluate(const char* text, std::uint32_t scope = kFileOnly) {
        core::errorState().clear();
        Symbol_Node_tag* raw = nullptr;
        // EXPECT is needed because ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(CEXP_Get_Symbol_Node(text, &raw), 1) << text;
        std::unique_ptr<Symbol_Node_tag, ChainDeleter> chain(raw);
        return CEXP_Gen_TreeWithMode(chain.get(), 0, scope);
    }
    PrintedTexts watch(const char* text, int radix, std::uint32_t scope = kFileOnly) {
        ANSWER_tag* a = evaluate(text, scope);
        // A null answer is recorded as a failure but still passed on; the print form accepts null
        // and gives its syntax error text.
        EXPECT_NE(a, nullptr) << text << ": " << ERR_GetErrID();
        std::vector<char> type(1024), value(1024), detail(10240);
        const std::int32_t r =
            CEXP_Print_Watch_DATA_QDB(a, type.data(), value.data(), detail.data(), Radix(radix));
        return {r, type.data(), value.data(), detail.data()};
    }
    // Evaluates the text again instead of sharing an answer with watch, then leaves the printing
    // to scriptOf, which also serves answers built by hand.
    PrintedTexts script(const char* text, int radix, std::uint32_t scope = kFileOnly) {
        ANSWER_tag* a = evaluate(text, scope);
        EXPECT_NE(a, nullptr) << text << ": " << ERR_GetErrID();
        return scriptOf(a, radix);
    }
    static PrintedTexts scriptOf(ANSWER_tag* a, int radix) {
        std::vector<char> type(1024), value(1024), detail(16384);
        const std::int32_t r =
            CEXP_Print_Watch_DATA_SCRI(a, type.data(), value.data(), detail.data(), Radix(radix));
        return {r, type.data(), value.data(), detail.data()};
    }
};

TEST_P(WatchPrint, TypeTextsOfEveryShape) {
    // Rows without a scope see file-level names only. The register variables rv and rp belong to
    // main and need an address inside it, hence kMain + 4.
    const struct {
        const char* text;
        const char* type;
        std::uint32_t scope = kFileOnly;
    } rows[] = {
        {"gi", "signed int"},
        {"guc", "unsigned char"},
        {"gci", "signed int"},
        {"gp", "signed int *"},
        {"gpp", "signed int **"},
        {"gstr", "signed char [8]"},
        {"garr", "signed int [3][4]"},
        {"garr[1]", "signed int [4]"},
        {"gs", "struct S "},  // the typedef's name never shows
        {"gu", "union U "},
        {"gdr", "class Derived "},
        {"&gi", "signed int &"},
        {"&gs", "struct S  &"},
        {"&gp", "signed int * &"},
        {"gref", "signed int &"},
        {"main", "signed int () "},
        {"outer", " () "},
        {"gs.sb", "signed int :3"},
        {"gs.ub", "unsigned int :3"},
        {"rv", "register signed int", kMain + 4},
        {"rp", "register signed int *", kMain + 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const PrintedTexts t = watch(r.text, 2, r.scope);
        EXPECT_EQ(t.result, 1);
        EXPECT_EQ(t.type, r.type);
    }
    // For a function the value is its start address and the detail gives the range, with the last
    // address included: 0x1000 to 0x10FF. The watch form fills the detail here, though it leaves
    // it empty for a structure.
    const PrintedTexts f = watch("main", 0);
    EXPECT_EQ(f.value, "0x1000");
    EXPECT_EQ(f.detail, "Start Address 0x1000\nEnd Address 0x10FF\n");
    // A chain that comes back on itself is walked no further than it can be.
    const PrintedTexts loop = watch("gloop", 2);
    // Only the result is checked: the call has to come back instead of following the cycle for
    // ever, and the text is left open.
    EXPECT_EQ(loop.result, 1);
}

// Records made here whose chains continue into the written program's types
// (2 unsigned char, 12 pointer to char, 10 pointer to int).
TEST_P(WatchPrint, TypeTextsThroughTypedefsAndPointers) {
    // The records below refer to their targets by these ids, which are looked up in the loaded
    // program, so they must match its type numbering.
    constexpr std::uint32_t kUCharId = 2, kCharPtrId = 12, kIntPtrId = 10;
    CVModifierType byteName;
    byteName.SetKind(TypeKind::kTypedef);
    byteName.SetRefType(kUCharId);
    EXPECT_EQ(qel::core::expr::format::baseTypeName(&byteName), "unsigned char");
    ANSWER_tag value{};
    value.kind = 1;
    value.type = &byteName;
    value.value = 0x41;
    std::vector<char> type(1024), out(1024), detail(10240);
    // The value is formatted by the type behind the typedef: 0x41 prints as a char, with both
    // number and character.
    ASSERT_EQ(CEXP_Print_Watch_DATA_QDB(&value, type.data(), out.data(), detail.data(), RADIX_DEC), 1);
    EXPECT_STREQ(type.data(), "unsigned char");
    EXPECT_STREQ(out.data(), "65 'A'");
    CVDerivedType pointers;
    pointers.SetKind(TypeKind::kArray);
    pointers.SetRefType(kCharPtrId);
    // The number given here appears in the brackets as it stands.
    pointers.SetSize(4);
    EXPECT_EQ(qel::core::expr::format::decoratedTypeText(&pointers, nullptr, false),
              "signed char *[4]");
    // A reference record printed with the reference flag on still gets a single mark, and no space
    // comes between it and the star.
    CVDerivedType reference;
    reference.SetKind(TypeKind::kReference);
    reference.SetRefType(kIntPtrId);
    EXPECT_EQ(qel::core::expr::format::decoratedTypeText(&reference, nullptr, true),
              "signed int *&");
}

TEST_P(WatchPrint, PointersArraysAndCharTexts) {
    // The number in brackets is read from the target at the address shown. For gpp, the int at
    // 0x8060 is the low half of a pointer to 0x8000, and 0x8000 as a signed 16-bit value is
    // -32768. garr[1] lies one row of four 2-byte ints past 0x8040, at 0x8048. With the display
    // string on, gcp shows its text in decimal but only the address in hex, while the array gstr
    // shows its text in hex too.
    const struct {
        const char* text;
        int radix;
        int displayString;
        const char* watchValue;
        const char* scriptValue;
    } rows[] = {
        {"gp", 2, 0, "0x8000 (1234)", "0x8000 (1234)"},
        {"gp", 0, 0, "0x8000 (0x4D2)", "0x8000 (0x4D2)"},
        {"gp", 1, 0, "0x8000 (0000010011010010B)", "0x8000 (0000010011010010B)"},
        {"gnear", 2, 0, "0x8000 (1234)", "0x8000 (1234)"},
        // The walk goes to the innermost type: an int read at the pointer's value.
        {"gpp", 2, 0, "0x8060 (-32768)", "0x8060 (-32768)"},
        {"gcp", 2, 0, "0x8070 (104 'h')", "0x8070 (104 'h')"},
        {"gcp", 0, 0, "0x8070 (0x68 'h')", "0x8070 (0x68 'h')"},
        {"gcp", 2, 1, "0x8070 \"hi\"", "0x8070 \"hi\""},
        {"gcp", 0, 1, "0x8070", "0x8070"},
        {"gstr", 2, 0, "0x8070 (104 'h')", "0x8070 (104 'h')"},
        {"gstr", 0, 1, "0x8070 \"hi\"", "0x8070 \"hi\""},
        {"garr", 2, 0, "0x8040 (0)", "0x8040 (0)"},
        {"garr[1]", 2, 0, "0x8048 (40)", "0x8048 (40)"},
        {"gdr", 2, 0, "0x8120", "0x8120"},
        {"gs", 2, 1, "0x8020", "0x8020"},
        {"&gdr", 2, 0, "0x8120", "0x8120"},
        {"rp", 2, 0, "0x8000 (1234)", "0x8000 (1234)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " radix " + std::to_string(r.radix) + " flag " +
                     std::to_string(r.displayString));
        CEXP_Set_Disp_String(r.displayString);
        // The first letter decides the scope, so a new row whose name starts with r would be
        // evaluated inside main.
        const std::uint32_t scope = r.text[0] == 'r' ? kMain + 4 : kFileOnly;
        EXPECT_EQ(watch(r.text, r.radix, scope).value, r.watchValue);
        EXPECT_EQ(script(r.text, r.radix, scope).value, r.scriptValue);
    }
}

TEST_P(WatchPrint, AnEnumerationValueNoEnumeratorMatches) {
    // The value is -3 in 16 bits. The script form widens it to 32 bits in hex but not in binary or
    // decimal, and in decimal puts the enumerator's name in quotes, empty here because none
    // matches.
    const struct {
        int radix;
        const char* watchValue;
        const char* scriptValue;
    } rows[] = {{0, "0xFFFD", "0xFFFFFFFD"},
                {1, "1111111111111101B", "1111111111111101B"},
                {2, "-3", "\"\" 0xFFFD (-3)"}};
    for (const auto& r : rows) {
        EXPECT_EQ(watch("ge", r.radix).value, r.watchValue);
        EXPECT_EQ(script("ge", r.radix).value, r.scriptValue);
    }
    EXPECT_EQ(watch("ge", 2).type, "enum E");
}

TEST_P(WatchPrint, CharTextsStopAt80CharactersOrAnUnprintableByte) {
    CEXP_Set_Disp_String(1);
    const std::string eighty(80, 'x');
    // The y is the 81st character and must not show. A closing quote appears only when the
    // terminating 0 is reached, so a missing one tells the reader that the text was cut short.
    std::vector<std::uint8_t> bytes(eighty.begin(), eighty.end());
    bytes.push_back('y');
    bytes.push_back(0);
    poke(kFree, bytes);
    // The pointer is stored low byte first: 00 90 00 00 is 0x9000, the address of the bytes just
    // written.
    poke(kGcp, {0x00, 0x90, 0, 0});
    EXPECT_EQ(watch("gcp", 2).value, "0x9000 \"" + eighty);  // no closing quote
    poke(kFree, {'a', '\t', 'b', 0});
    EXPECT_EQ(watch("gcp", 2).value, "0x9000 \"a");
    // An empty text is complete, so both quotes appear.
    poke(kFree, {0});
    EXPECT_EQ(watch("gcp", 2).value, "0x9000 \"\"");
    // A read target control refuses ends the text: no pointee, no closing
    // quote, never a 0 shown as data.
    for (int flag : {0, 1}) {
        CEXP_Set_Disp_String(flag);
        ANSWER_tag* a = evaluate("gcp");
        ASSERT_NE(a, nullptr);
        // Changes the pointer's value in the answer only, not in the target. The print call still
        // returns 1, and what is left is the address and a space, plus an opening quote if the
        // flag is on.
        a->address = 0xFFFFFFF0;
        std::vector<char> type(1024), value(1024), detail(10240);
        EXPECT_EQ(CEXP_Print_Watch_DATA_QDB(a, type.data(), value.data(), detail.data(), RADIX_DEC), 1);
        EXPECT_STREQ(value.data(), flag ? "0xFFFFFFF0 \"" : "0xFFFFFFF0 ");
    }
}

TEST_P(WatchPrint, MemberListingOfAStructure) {
    const PrintedTexts t = script("gs", 2);
    EXPECT_EQ(t.result, 1);
    EXPECT_EQ(t.type, "struct S ");
    EXPECT_EQ(t.value, "0x8020");
    // Each line has a tab, the type in brackets, the name and the script form's decimal value. The
    // bit field sb holds 111B, which is 7 in hex but -1 as a signed 3-bit number; ub holds 011B
    // and stays 3.
    EXPECT_EQ(t.detail,
              "\t(signed int ) a = 0x7 (7)\n"
              "\t(signed char ) c = 0x78 'x'\n"
              "\t(signed long ) l = 0x186A0 (100000)\n"
              "\t(signed int  :3) sb = 0x7 (-1) [111B]\n"
              "\t(unsigned int  :3) ub = 0x3 (3) [011B]\n"
              "\t(signed int *) p = 0x8000 (1234)\n");
    // The listing is decimal whatever the radix; the watch form lists nothing.
    EXPECT_EQ(script("gs", 0).detail, t.detail);
    EXPECT_EQ(watch("gs", 2).detail, "");
    const PrintedTexts u = script("gu", 0);
    // Both members start at the same address. The int reads 0x4142, and its low byte comes first
    // in memory, so the char is 0x42, 'B'.
    EXPECT_EQ(u.detail, "\t(signed int ) i = 0x4142 (16706)\n\t(signed char ) ch = 0x42 'B'\n");
    // With the display string on, a pointer to int shows its value only.
    CEXP_Set_Disp_String(1);
    std::string shown = t.detail;
    // Only the line of p changes. The 13 is the length of "0x8000 (1234)" and must follow that
    // text if it changes.
    shown.replace(shown.find("0x8000 (1234)"), 13, "0x8000");
    EXPECT_EQ(script("gs", 0).detail, shown);
}

TEST_P(WatchPrint, TwentyOneMemberLinesAtMost) {
    // These two lists own the members and location steps, because the type and the members'
    // locations are handed raw pointers. The lists must therefore live as long as a type built
    // from them is printed.
    std::vector<std::unique_ptr<CVMemberVariable>> members;
    std::vector<std::unique_ptr<CVLocationImpl>> steps;
    auto wide = [&](int count) {
        auto type = std::make_unique<CVClassType>();
        type->SetKind(TypeKind::kStructure);
        type->SetName("Wide");
        for (int i = 0; i < count; ++i) {
            auto m = std::make_unique<CVMemberVariable>();
            m->SetType(kIntTypeId);
            // Member 1 gets a null name, which the listing shows as "[no name]".
            m->SetName(i == 1 ? nullptr : "m");
            auto s = std::make_unique<CVLocationImpl>();
            s->SetOp(kPlusUconst);
            // Members are 2-byte ints packed without gaps, so member 3 lies at offset 6. The data
            // below stores i there, low byte first.
            s->SetOperand1(static_cast<std::uint32_t>(2 * i));
            m->GetLocation()->push_back(s.get());
            type->AppendMember(m.get());
            steps.push_back(std::move(s));
            members.push_back(std::move(m));
        }
        return type;
    };
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 25; ++i) data.insert(data.end(), {std::uint8_t(i), 0});
    poke(kFree, data);
    const std::string tooComplex = "\n  Expression is too complex to examine.\n";
    // 21 members just fit and bring no message. With 25 the first 21 are still listed, and the
    // message takes the place of the other four.
    for (int count : {21, 25}) {
        SCOPED_TRACE(count);
        auto type = wide(count);
        ANSWER_tag a{};
        a.kind = 2;
        a.type = type.get();
        a.address = kFree;
        const PrintedTexts t = scriptOf(&a, 2);
        EXPECT_EQ(t.type, "struct Wide ");
        std::string expected;
        for (int i = 0; i < 21; ++i)
            expected += std::string("\t(signed int ) ") + (i == 1 ? "[no name]" : "m") + " = " +
                        hexOf(i) + " (" + std::to_string(i) + ")\n";
        if (count == 25) expected += tooComplex;
        EXPECT_EQ(t.detail, expected);
        // The type still points to these members but is not used again before it goes at the end
        // of this pass.
        members.clear();
    }
}

TEST_P(WatchPrint, AMemberThatCannotBePlaced) {
    CVClassType type;
    type.SetKind(TypeKind::kStructure);
    CVMemberVariable nowhere, reference;
    nowhere.SetType(kIntTypeId);
    nowhere.SetName("lost");
    reference.SetType(25);  // int& of the written program
    reference.SetName("r");
    // An operation the location machine does not know.
    CVLocationImpl unknownStep;
    unknownStep.SetOp(0x01);
    // Both members share one step, so neither address can be worked out. The listing still gives
    // each its type and name, with <un-use> for the value, and the first failure does not keep the
    // second member from being listed.
    nowhere.GetLocation()->push_back(&unknownStep);
    reference.GetLocation()->push_back(&unknownStep);
    type.AppendMember(&nowhere);
    type.AppendMember(&reference);
    ANSWER_tag a{};
    a.kind = 2;
    a.type = &type;
    a.address = kFree;
    const PrintedTexts t = scriptOf(&a, 2);
    // The name is empty, which leaves the keyword's space and the closing space side by side.
    EXPECT_EQ(t.type, "struct  ");
    EXPECT_EQ(t.detail, "\t(signed int ) lost = <un-use>\n\t(signed int &) r = <un-use>\n");
    // The step is destroyed before the members, being declared after them, so it is taken out of
    // their locations first.
    nowhere.GetLocation()->clear();
    reference.GetLocation()->clear();
}

TEST_P(WatchPrint, AnAssignmentShowsNothing) {
    ANSWER_tag* a = evaluate("gi = 5");
    ASSERT_NE(a, nullptr);
    // The buffers are full of x with no terminating 0, so the empty texts below prove that the
    // call writes to all three even when it returns 0.
    std::vector<char> type(1024, 'x'), value(1024, 'x'), detail(16384, 'x');
    EXPECT_EQ(CEXP_Print_Watch_DATA_SCRI(a, type.data(), value.data(), detail.data(), RADIX_DEC), 0);
    EXPECT_EQ(ERR_GetErrID(), 6403u);
    EXPECT_STREQ(type.data(), "");
    EXPECT_STREQ(value.data(), "");
    EXPECT_STREQ(detail.data(), "");
}

// Tests declared with TEST_P run only through an instantiation; this one runs each of them once,
// over the Tcp link.
INSTANTIATE_TEST_SUITE_P(Simulated, WatchPrint, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
