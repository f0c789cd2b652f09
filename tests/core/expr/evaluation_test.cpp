// Expressions evaluated against a database entered through the writer
// exports, with memory and registers in qelvarsim: every operator, the
// result records, the refusals and what an assignment leaves in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "chain_text.h"
#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "core/expr/expression_evaluator.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"
#include "written_program_fixture.h"

namespace qel::test {
namespace {

using namespace written;


// Outside every function: globals are what names find here.

class Evaluation : public TargetTest {
protected:
    // Enters the debug database first, then gives the simulated target the memory and registers it
    // describes. The expectations in the tests are tied to these values.
    void SetUp() override {
        TargetTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(connect({}));
        writeProgram();
        for (const Bytes& b : programData()) poke(b.address, b.bytes);
        // Flag value 0 keeps register bank 0 in force, so variables held in registers read the
        // values put below. The bank test sets 0x10 and gets the other bank.
        ASSERT_EQ(IN1_Put_reg(kRegFlg, 0), 1);
        ASSERT_EQ(IN1_Put_reg(kRegFb, static_cast<std::int32_t>(written::kFb)), 1);
        ASSERT_EQ(IN1_Put_reg(kRegR0, 0x1234), 1);
        ASSERT_EQ(IN1_Put_reg(kRegR1, 256), 1);
        // R2 and R0 together form the low word of the register double rd, 0x40041234; R3 and R1
        // form its high word, 0x00000100. Changing one of these values changes that expectation
        // too.
        ASSERT_EQ(IN1_Put_reg(kRegR2, 0x4004), 1);
        ASSERT_EQ(IN1_Put_reg(kRegR3, 0x0000), 1);
        // A0 holds the address of gi, which is what makes the register pointer rp point at 1234.
        ASSERT_EQ(IN1_Put_reg(kRegA0, static_cast<std::int32_t>(kGi)), 1);
        CEXP_Clear_UpDown_Addr();
    }
    void TearDown() override {
        LoadDebugInfo::Clear();
        TargetTest::TearDown();
    }

    // The record, or null with the current error.
    const ANSWER_tag* evaluate(const char* text, std::uint32_t scope = kFileOnly, int mode = 0) {
        // Cleared so that a number found after a null result belongs to this evaluation and not to
        // an earlier one.
        core::errorState().clear();
        Symbol_Node_tag* raw = nullptr;
        // A text that does not parse is reported as a test failure here, so a null result without
        // such a report means that the evaluator refused it.
        if (CEXP_Get_Symbol_Node(text, &raw) != 1) {
            ADD_FAILURE() << "does not parse: " << text;
            return nullptr;
        }
        const Chain chain(raw);
        // The record returned is the evaluator's shared one: it outlives the tree released here,
        // but the next evaluation overwrites it. Callers must check one result before asking for
        // another.
        return CEXP_Gen_TreeWithMode(chain.get(), mode, scope);
    }
};

// One expectation: the expression, the kind of its result and its main number. The default scope
// lies outside all functions, so rows that need locals, register variables or members through this
// name their own code address.
struct Row {
    const char* text;
    // In the table, 1 is a plain value, 3 a bit field and 5 a value in a register; 2 covers
    // pointers, arrays, structures and functions, 4 the result of '&', 6 a pointer in a register.
    // Kind 0 means there is no number, as for an unknown name.
    std::int32_t kind;
    std::uint32_t number;  // the value of kinds 1, 3 and 5, the address of 2, 4 and 6
    std::uint32_t scope = kFileOnly;
};

// The even kinds above 0 keep their number in address, the others in value. Kind 0 falls to value,
// which its rows expect to be 0.
std::uint32_t numberOf(const ANSWER_tag& a) {
    return (a.kind == 2 || a.kind == 4 || a.kind == 6) ? a.address : a.value;
}

// Walks one table through names, member access, indexing, casts, sizeof, arithmetic and scopes,
// checking for each row both the kind and the number that goes with it.
TEST_P(Evaluation, ResultRecordsOfEveryOperator) {
    // Pointer steps scale by the target's sizes: gp+1 adds 2 for an int, garr+1 adds a row of four
    // ints, 8, and (TS*)gp+1 adds 14. A sum with a char stays one byte wide: gc is -2, and -2 +
    // 1000 = 998 = 0x3E6 is kept as 0xE6. Division truncates toward zero, so -7/2 is -3, and
    // 0x80000000/-1 gives 0x80000000 again.
    const Row rows[] = {
        {"gi", 1, 1234},
        {"gc", 1, 0xFE},
        {"guc", 1, 200},
        {"gl", 1, 0x12345},
        {"gb", 1, 1},
        {"ge", 1, 0xFFFD},
        {"gci", 1, 5},
        {"gref", 1, 1234},
        {"gs", 2, kGs},
        {"gs.a", 1, 7},
        {"gs.c", 1, 'x'},
        {"gs.l", 1, 100000},
        {"gs.sb", 3, 0xFFFFFFFF},
        {"gs.ub", 3, 3},
        {"gs.p", 2, kGi},
        {"*gs.p", 1, 1234},
        {"(&gs)->l", 1, 100000},
        {"gu.i", 1, 0x4142},
        {"gu.ch", 1, 0x42},
        {"garr", 2, kGarr},
        {"garr[1]", 2, kGarr + 8},
        {"garr[1][2]", 1, 60},
        {"garr[2][3]", 1, 110},
        {"*(garr+1)", 2, kGarr + 8},
        {"gstride[2]", 1, 3},
        {"gp", 2, kGi},
        {"*gp", 1, 1234},
        {"gp+1", 2, kGi + 2},
        {"1+gp", 2, kGi + 2},
        {"gp-1", 2, kGi - 2},
        {"gp[1]", 1, 0xFE},
        {"gnear", 2, kGi},
        {"*gnear", 1, 1234},
        {"gpp", 2, kGp},
        {"*gpp", 2, kGi},
        {"**gpp", 1, 1234},
        {"*(int**)0x8068", 2, kGp},
        {"gstr", 2, kGstr},
        {"gstr[1]", 1, 'i'},
        {"*gcp", 1, 'h'},
        {"gcp[1]", 1, 'i'},
        {"&gi", 4, kGi},
        {"&gi+1", 4, kGi + 2},
        {"*&gi", 1, 1234},
        {"&gs.c", 4, kGs + 2},
        {"&garr[1][1]", 4, kGarr + 10},
        {"gs.*gmp", 1, 'x'},
        {"(&gs)->*gmp", 1, 'x'},
        {"gs.*gmp2", 1, 0xA0},  // the low byte of gs.l, 4 bytes on
        {"gdr.y", 1, 11},
        {"gdr.Base::x", 1, 22},
        {"gd2.V::v", 1, 77},
        {"sizeof gs", 1, 14},
        {"sizeof gi", 1, 2},
        {"sizeof garr", 1, 24},
        {"sizeof(int)", 1, 2},
        {"sizeof(long)", 1, 4},
        {"sizeof(double)", 1, 8},
        {"sizeof(void)", 1, 2},
        {"sizeof(char*)", 1, 3},
        {"sizeof(unsigned char)", 1, 1},
        {"sizeof(TS)", 1, 14},
        {"sizeof(TS*)", 1, 2},
        {"sizeof(int)-1", 1, 1},
        {"(char)gi", 1, 0xD2},
        {"(unsigned int)gc", 1, 0xFE},
        {"(int)gc", 1, 0xFFFE},
        {"(long)gl", 1, 0x12345},
        {"(unsigned int)gl", 1, 0x2345},
        {"(unsigned char)511", 1, 0xFF},
        {"(int*)0x8000", 2, 0x8000},
        {"*(int*)0x8000", 1, 1234},
        {"(int*)gl", 2, 0x12345},
        {"(char*)gp", 2, kGi},
        {"(TS*)0x8020", 2, kGs},
        {"((TS*)0x8020)->a", 1, 7},
        {"((struct S*)gp)->a", 1, 1234},
        {"(TS*)gp+1", 2, kGi + 14},
        {"-7/2", 1, static_cast<std::uint32_t>(-3)},
        {"-7%2", 1, static_cast<std::uint32_t>(-1)},
        {"(unsigned int)7/2", 1, 3},
        {"0x80000000/-1", 1, 0x80000000},
        {"0x80000000%-1", 1, 0},
        {"gi+gl", 1, 1234 + 0x12345},
        {"gc+1000", 1, (0xFFFFFFFEu + 1000) & 0xFF},
        {"-5", 1, static_cast<std::uint32_t>(-5)},
        {"-*(enum E*)0x801E", 1, 3},
        {"gi*3-gs.a", 1, 1234 * 3 - 7},
        {"Derived::put(int)", 2, kPutInt},
        {"Derived::put(char*)", 2, kPutCharPtr},
        {"Derived::get", 2, kGet},
        {"operator+", 2, kOperatorPlus},
        {"main", 2, kMain},
        {"nothing", 0, 0},
        {"1.5", 0, 0},
        {"\"text\"", 0, 0},
        {"li", 1, 55, kMain + 0x10},
        {"gi", 1, 66, kMain + 0x10},
        {"rv", 5, 0x1234, kMain + 0x10},
        {"rc", 5, 0x34, kMain + 0x10},
        {"rb", 5, 1, kMain + 0x10},
        {"rp", 6, kGi, kMain + 0x10},
        {"*rp", 1, 1234, kMain + 0x10},
        {"rp[1]", 1, 0xFE, kMain + 0x10},
        {"rv+1", 1, 0x1235, kMain + 0x10},
        {"y", 1, 11, kGet + 4},
        {"Base::x", 1, 22, kGet + 4},
        {"lo", 0, 0, kMain + 0x10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const ANSWER_tag* a = evaluate(row.text, row.scope);
        // Fatal because the checks below read the record; the message shows which number the
        // evaluator refused with.
        ASSERT_NE(a, nullptr) << core::errorState().error();
        EXPECT_EQ(a->kind, row.kind);
        EXPECT_EQ(numberOf(*a), row.number);
    }
}

TEST_P(Evaluation, EightByteValuesKeepBothWords) {
    const ANSWER_tag* ll = evaluate("gll");
    ASSERT_NE(ll, nullptr);
    EXPECT_EQ(ll->value, 7u);
    // value_high is the upper half: 5 * 4294967296 + 7 = 21474836487.
    EXPECT_EQ(ll->value_high, 5u);
    const ANSWER_tag* d = evaluate("gd");
    ASSERT_NE(d, nullptr);
    // value holds the low word and value_high the high one. For 2.5 they are 0 and 0x40040000,
    // joined to 0x4004000000000000.
    std::uint64_t bits = (std::uint64_t{d->value_high} << 32) | d->value;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    EXPECT_EQ(value, 2.5);
    // A register double is assembled from two register numbers in a row.
    const ANSWER_tag* r = evaluate("rd", kMain + 0x10);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, 5);
    // R2 above R0 gives 0x4004 and 0x1234, and R3 above R1 gives 0x0000 and 0x0100, so a swapped
    // pair or half would show at once.
    EXPECT_EQ(r->value, 0x40041234u);
    EXPECT_EQ(r->value_high, 0x00000100u);
}

TEST_P(Evaluation, RecordsCarryTheirVariableTypeAndMember) {
    const ANSWER_tag* a = evaluate("gs.l");
    ASSERT_NE(a, nullptr);
    // A member access names its member and leaves the variable null; a plain name, as with gci
    // below, fills the variable instead.
    EXPECT_EQ(a->variable, nullptr);
    ASSERT_NE(a->member, nullptr);
    EXPECT_STREQ(a->member->GetName(), "l");
    ASSERT_NE(a->type, nullptr);
    EXPECT_EQ(a->type->GetKind(), 5u);
    EXPECT_EQ(a->in_memory, 1);
    const ANSWER_tag* g = evaluate("gci");
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->variable, nullptr);
    EXPECT_EQ(g->type->GetKind(), 3u) << "const is stripped";
    // The flag is the sole trace of the reference, since the value itself is already that of the
    // object referred to, 1234.
    EXPECT_EQ(evaluate("gref")->is_reference, 1);
    // A computed sum has no place in memory, unlike gs.l above, which reports 1.
    EXPECT_EQ(evaluate("gi+1")->in_memory, 0);
    EXPECT_NE(evaluate("Derived::put(int)")->function, nullptr);
}

TEST_P(Evaluation, RegistersFollowTheSelectedBank) {
    ASSERT_EQ(IN1_Put_reg(8, 0x5678), 1);  // R0 of bank 1
    // R0 of bank 0 still holds 0x1234 from SetUp, so reading 0x5678 shows that the flag register
    // is consulted during the evaluation.
    ASSERT_EQ(IN1_Put_reg(kRegFlg, 0x10), 1);
    const ANSWER_tag* a = evaluate("rv", kMain + 0x10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 0x5678u);
}

// The name gi exists twice at this scope: the file's global is 1234 and the one inside main is 66.
// Mode 1 finds the global, while 3 and the default 0 find the inner one.
TEST_P(Evaluation, ModeChoosesTheScopeKindSearchedFirst) {
    EXPECT_EQ(evaluate("gi", kMain + 0x10, 1)->value, 1234u);
    EXPECT_EQ(evaluate("gi", kMain + 0x10, 3)->value, 66u);
    EXPECT_EQ(evaluate("gi", kMain + 0x10, 0)->value, 66u);
}

// A refusal is a null record plus a number particular to its cause. Some texts are already turned
// down by the parser, and then the same column holds the parser's number.
TEST_P(Evaluation, RefusalsGiveTheirOwnNumbers) {
    const struct {
        const char* text;
        std::uint32_t error;
    } rows[] = {
        {"(TS*)nothing", 6401},      {"5[1]", 6404},           {"gi*1.5", 6404},
        {"(int)nothing", 6406},      {"g(int)", 6406},         {"Derived::put(long)", 6406},         {"gi = main", 6408},
        {"gi = nothing", 6408},      {"gstr = 5", 6408},       {"gp = 1.5", 6408},
        {"gs2 = gu", 6409},          {"5 = 3", 6410},          {"gi+1 = 3", 6410},
        {"gs.sb = 1", 6410},         {"gi = \"abc\"", 6410},   {"garr = \"a\"", 6410},
        {"gstr = \"too long\"", 6410}, {"(struct Nope*)gp", 6411}, {"sizeof(struct Nope)", 6411},
        {"sizeof nothing", 6411},    {"gf+1", 6412},           {"-gf", 6412},
        {"gi = gf", 6412},           {"gi.(1)", 6412},         {"gp-gp", 6413},
        {"gp+gp", 6413},             {"1-gp", 6414},           {"gp*2", 6415},
        {"gi/2%gp", 6415},           {"7/0", 6416},            {"7%0", 6416},
        {"*gloop", 6418},            {"gs->a", 6419},          {"gs.*gi", 6419},
        {"gp->a", 6420},             {"gi.a", 6423},           {"gs.zz", 6421},
        {"gs.Base::x", 6421},        {"gs.S::", 6404},         {"(&gi)->a", 6422},
        {"-gs", 6424},               {"-&gi", 6425},           {"&(gi+1)", 6426},
        {"&5", 6426},                {"gi[1]", 6427},          {"nothing[1]", 6427},
        {"garr[gf]", 6428},          {"garr[&gi]", 6428},      {"garr[nothing]", 6428},
        {"*gi", 6429},               {"*5", 6429},             {"(TS)gi", 6431},
        {"gi&1", 6431},              {"gi|1", 6431},           {"!gi", 6431},
        {"(double)gi", 6432},        {"(void)gi", 6432},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Without this, a number left by the previous row could satisfy a row that failed to set
        // its own.
        core::errorState().clear();
        Symbol_Node_tag* raw = nullptr;
        // Both routes are accepted without saying which one a row took, so moving a check between
        // parser and evaluator does not break the table.
        if (CEXP_Get_Symbol_Node(row.text, &raw) != 1) {
            EXPECT_EQ(core::errorState().error(), row.error) << "parse";
            continue;
        }
        const Chain chain(raw);
        EXPECT_EQ(CEXP_Gen_Tree(chain.get(), kFileOnly), nullptr);
        EXPECT_EQ(core::errorState().error(), row.error);
    }
    const struct {
        const char* text;
        std::uint32_t error;
    } inMain[] = {{"(int)rv", 6430}, {"(TS)rv", 6430}, {"&rv", 6426}, {"rv = 3", 6410}};
    // These need a scope inside main, where rv is visible. A variable in a register has no
    // address, so '&' is refused, and so are the casts and the assignment.
    for (const auto& row : inMain) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(evaluate(row.text, kMain + 0x10), nullptr);
        EXPECT_EQ(core::errorState().error(), row.error);
    }
}

// The expected bytes mostly run past the object, so that a store that is too wide shows up in its
// neighbour.
TEST_P(Evaluation, AssignmentsWriteNoWiderThanTheirObject) {
    const struct {
        const char* text;
        std::uint32_t address;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"gi = 5", kGi, {5, 0, 0xFE}},
        {"gi = -1.5", kGi, {0xFF, 0xFF, 0xFE}},
        {"gi = 1.5", kGi, {1, 0}},
        {"gc = 0x12345", kGc, {0x45, 0x00}},
        {"gf = 1.5", kGf, {0x00, 0x00, 0xC0, 0x3F}},
        {"gd = 2", kGd, {0, 0, 0, 0, 0, 0, 0, 0x40}},
        {"gll = 9", kGll, {9, 0, 0, 0, 0, 0, 0, 0}},
        {"gstr = \"abc\"", kGstr, {'a', 'b', 'c', 0, 0}},
        {"gcp = \"xy\"", kGstr, {'x', 'y', 0}},
        {"*gcp = 'Z'", kGstr, {'Z', 'i', 0}},
        {"gp = 0x8002", kGp, {0x02, 0x80, 0x00, 0x00}},
        {"gnear = 0x1234", kGnear, {0x34, 0x12, 0x00}},
        {"ge = 2", kGe, {2, 0}},
        {"gs.c = 'q'", kGs + 2, {'q', 0}},
        {"gp[1] = 7", kGi + 2, {7, 0}},
        {"*(int**)0x8068 = 0x8004", kGpp, {0x04, 0x80, 0x00, 0x00}},
        {"gs2 = gs", kGs2, {7, 0, 'x', 0, 0xA0, 0x86, 0x01, 0, 0x00, 0xEC, 0x00, 0x80, 0, 0}},
        {"gi = gc = 3", kGi, {3, 0, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Memory is restored for every row because earlier rows change what later ones follow:
        // with gp left at 0x8002, "gp[1] = 7" would land at 0x8004 and not at kGi + 2.
        for (const Bytes& b : programData()) poke(b.address, b.bytes);
        const ANSWER_tag* a = evaluate(row.text);
        ASSERT_NE(a, nullptr) << core::errorState().error();
        EXPECT_EQ(peek(row.address, static_cast<std::uint32_t>(row.bytes.size())), row.bytes);
    }
}

TEST_P(Evaluation, NumberFrontExtendsByTypeAndReportsAssignments) {
    // CEXP_Eval has no scope argument, so the program counter has to be set to choose where names
    // are looked up.
    ASSERT_EQ(IN1_Put_PC(kFileOnly), 1);
    const struct {
        const char* text;
        std::uint32_t value;
    } rows[] = {{"gc", 0xFFFFFFFE}, {"guc", 200}, {"ge", 0xFFFFFFFD}, {"gs", kGs},
                {"&gi", kGi},       {"gl", 0x12345}, {"gb", 1},      {"3", 3}};
    // Unlike the record, which holds the bare bytes, this call extends by type: gc is 0xFE in the
    // record and 0xFFFFFFFE here, while the unsigned guc stays 200.
    for (const auto& row : rows) {
        std::uint32_t value = 0;
        EXPECT_EQ(CEXP_Eval(row.text, &value), 1) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
    std::uint32_t untouched = 99;
    // Success is 1 although no number is produced: the caller's variable keeps its 99 and the
    // error number 6403 marks the assignment.
    EXPECT_EQ(CEXP_Eval("gi = 5", &untouched), 1);
    EXPECT_EQ(core::errorState().error(), 6403u);
    EXPECT_EQ(untouched, 99u);
    EXPECT_EQ(peek(kGi, 2), (std::vector<std::uint8_t>{5, 0}));
    // A refused call also leaves the variable alone, so its 99 is still there to be checked at the
    // end.
    EXPECT_EQ(CEXP_Eval("gs.sb", &untouched), 0);
    EXPECT_EQ(core::errorState().error(), 6433u);
    EXPECT_EQ(CEXP_Eval("nothing", &untouched), 0);
    EXPECT_EQ(core::errorState().error(), 6401u);
    // An empty text gets the same number as an unknown name.
    EXPECT_EQ(CEXP_Eval("", &untouched), 0);
    EXPECT_EQ(core::errorState().error(), 6401u);
    EXPECT_EQ(CEXP_Eval("gd", &untouched), 1) << "no integer for a double: the value stays";
    EXPECT_EQ(untouched, 99u);
}

TEST_P(Evaluation, SelectedFrameGivesTheOuterFramesLocals) {
    ASSERT_EQ(IN1_Put_PC(kMain + 0x10), 1);
    // Started at 1 so that the zeros checked below must have been written by the call, even though
    // it returns 0 for no selection.
    std::uint32_t code = 1, base = 1;
    EXPECT_EQ(CEXP_Get_UpDown_Addr(&code, &base), 0);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(base, 0u);
    // Takes both the code address, which decides what names are visible, and the frame base, which
    // decides where locals are read.
    CEXP_Set_UpDown_Addr(kOuter + 0x10, kOuterFb);
    EXPECT_EQ(CEXP_Get_UpDown_Addr(&code, &base), 1);
    EXPECT_EQ(code, kOuter + 0x10);
    EXPECT_EQ(base, kOuterFb);
    std::uint32_t value = 0;
    // From main's scope lo has no result, so finding 88 proves that the selected code address was
    // used for the lookup and not the program counter.
    ASSERT_EQ(CEXP_Eval("lo", &value), 1) << core::errorState().error();
    EXPECT_EQ(value, 88u);
    CEXP_Clear_UpDown_Addr();
    EXPECT_EQ(CEXP_Get_UpDown_Addr(&code, &base), 0);
    // With the selection cleared, lookup returns to the program counter in main, where li is 55.
    ASSERT_EQ(CEXP_Eval("li", &value), 1) << core::errorState().error();
    EXPECT_EQ(value, 55u);
}

TEST_P(Evaluation, AVirtualBaseOfTheOldFormatIsFirstReachedByItsOffset) {
    // Replaces the database from SetUp while memory stays as it was. The same expression gives 77
    // with the default database, so the different value comes from the description alone.
    writeProgram(2, 10);
    const ANSWER_tag* a = evaluate("gd2.V::v");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 0x8100u) << "the base's part read where the offset points";
}

TEST_P(Evaluation, AFailedReadFailsWithTargetControlsError) {
    // The database remains, so gi is still found by name and it is the read from the target that
    // fails.
    disconnect();
    EXPECT_EQ(evaluate("gi"), nullptr);
    EXPECT_NE(core::errorState().error(), 0u);
    // 6404 is a number the evaluator uses itself; getting it here would mean that the target's own
    // error had been covered up.
    EXPECT_NE(core::errorState().error(), 6404u);
}

TEST_P(Evaluation, EventDeliveryIsBackOnAfterEveryWalk) {
    // Counted before a refused evaluation and a successful assignment, so both ways out of the
    // evaluator are covered by the one comparison at the end.
    const std::size_t before = eventCount();
    EXPECT_EQ(evaluate("7/0"), nullptr);
    ASSERT_NE(evaluate("gi = 5"), nullptr);
    EVT_Happen(1002);  // reaches the host only while delivery is on
    EXPECT_GT(eventCount(), before);
}

TEST_P(Evaluation, AnEmptyChainHasNoResult) {
    core::errorState().clear();
    // The evaluator keeps this number between calls. Zeroing it removes what an earlier refusal
    // left, so the 6404 below must come from the empty chain.
    core::expr::expressionEvaluator().errorNumber = 0;
    EXPECT_EQ(CEXP_Gen_Tree(nullptr, kFileOnly), nullptr);
    EXPECT_EQ(core::errorState().error(), 6404u);
}

TEST_P(Evaluation, TwoEvaluationsShareOneRecord) {
    const ANSWER_tag* first = evaluate("gi");
    ASSERT_NE(first, nullptr);
    const ANSWER_tag* second = evaluate("gl");
    // The same pointer comes back, so first now shows the value of gl; a caller that needs an
    // older result must copy it beforehand.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->value, 0x12345u);
    // A failed evaluation leaves the last record as it was.
    EXPECT_EQ(evaluate("7/0"), nullptr);
    EXPECT_EQ(second->value, 0x12345u);
}

TEST_P(Evaluation, NoProgramNoEvaluation) {
    // Emptying the database leaves names with nothing to match, hence the number for an unknown
    // name. TearDown clears it a second time, so clearing must work on an empty database.
    LoadDebugInfo::Clear();
    EXPECT_EQ(evaluate("gi"), nullptr);
    EXPECT_EQ(core::errorState().error(), 6401u);
}

INSTANTIATE_TEST_SUITE_P(Simulated, Evaluation, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
