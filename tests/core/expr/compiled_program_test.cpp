// Programs built by the system's compilers, loaded into qelvarsim with the
// ELF reader, stopped at a breakpoint in a function, and evaluated: each
// row's expectation is what gdb prints for the same program file, or the
// fixture's own value where gdb has none to give.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compiled_program_fixture.h"
#include "chain_text.h"
#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"

namespace qel::test {
namespace {

// Runs the expression evaluator on 32-bit programs built at test time and compares its numbers
// with those gdb gives for the same file. Each test builds or finds a program, loads it, then
// stops at a source line. That order matters, because the line lookup needs the loaded debug data
// and names resolve in the scope of the stop. CEXP_Eval takes no scope argument, while
// CEXP_Gen_Tree is handed stop_ or another code address. Static data is expected from the load
// alone, whereas locals and this are poked relative to the frame base chosen here.
constexpr std::uint32_t kFrameBase = 0x7000, kOuterFrameBase = 0x7400;


// Each test starts with a fresh connection and an initialised loader, but no program. The test
// body picks the program, so the C and the C++ fixtures can share one suite.
class CompiledProgram : public TargetTest {
protected:
    // The early return matters because a skip in the base SetUp leaves that function alone;
    // without the check this one would go on to connect. A selected outer frame is dropped as
    // well, since it would redirect the lookup of locals.
    void SetUp() override {
        TargetTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(connect({}));
        ASSERT_EQ(LOAD_Init(), 1);
        CEXP_Clear_UpDown_Addr();
    }
    // gtest runs this even after SetUp skipped or failed, so it must cope with no program loaded.
    // The program is dropped before the base class takes the target down.
    void TearDown() override {
        LOAD_Inval();
        TargetTest::TearDown();
    }

    // The loader reports success as 1. On any other result the message carries the current error
    // number and its text, which is the quickest way to see why a program was refused.
    void load(const std::filesystem::path& program) {
        ASSERT_EQ(LOAD_File(program.c_str(), "", 4, kElfFile, kCrossTools, nullptr, 0, "", "Qelvar"), 1)
            << core::errorState().error() << " " << core::errorState().text(0);
    }

    // Hides the three-argument base function of the same name, so the call has to be qualified: an
    // unqualified one would find this two-argument version and not compile. It fixes the frame
    // base at 0x7000 and remembers the stop for calls that want a scope.
    std::uint32_t stopAtLine(const char* file, std::uint32_t line) {
        stop_ = TargetTest::stopAtLine(file, line, kFrameBase);
        return stop_;
    }

    // Code address of the last stop, 0 until stopAtLine has run. Tests that build a tree
    // themselves pass it as the scope.
    std::uint32_t stop_ = 0;

    // Where a variable of the current scope lies (a local: at its frame-base
    // offset from the frame base in force).
    std::uint32_t addressOf(const char* name) {
        // Puts "&" before the text and evaluates that. Postfix operators bind tighter, so
        // "go.arr[1]" becomes the address of that element and not an index into an address.
        std::uint32_t value = 0;
        EXPECT_EQ(CEXP_Eval((std::string("&") + name).c_str(), &value), 1) << name;
        return value;
    }

    // The 32-bit word is widened without a sign, so -1 comes back as 4294967295. Rows that may be
    // negative therefore pass both sides through low32. The odd start value makes a result that
    // was not written stand out.
    static std::int64_t evaluated(const char* text) {
        core::errorState().clear();
        std::uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(CEXP_Eval(text, &value), 1) << text << ": " << core::errorState().error();
        return value;
    }
};

TEST_P(CompiledProgram, StaticDataReadsAsGdbPrintsIt) {
    const auto program = shapesProgram();
    if (!program) FAIL() << "gcc -m32 is not usable here";
    load(*program);
    stopAtLine("shapes.c", 53);
    // The first row doubles as the probe for gdb, so it must stay an expression that gdb can
    // print.
    const std::vector<std::string> rows = {
        "gi", "gc", "gs", "gl", "guc", "gzero", "gcol+0", "grid[1][2]", "*gp", "gp[1]", "*(gp+2)",
        "growp[1][1]", "(*growp)[2]", "go.a", "go.in.s", "go.in.c", "go.l", "go.arr[2]",
        "go.self->a", "gop->in.s", "gop->arr[1]", "gu.i", "gu.c[1]", "gstr[1]", "*gcp", "gcp[4]",
        "sizeof(go)", "sizeof go.arr", "sizeof(struct outer)", "sizeof(outer_t)", "&go.l",
        "&grid[1][1]", "gp", "gcp", "&go", "gp-1", "gi+gl", "gi*3", "gl/7", "gl%7", "-gi",
        "go.arr[1]+go.arr[2]", "*(int*)&go", "((struct outer*)gop)->l", "(outer_t*)gp",
        "&gop->arr[2]", "growp+1", "same",
    };
    const auto expected = gdbValues(*program, rows);
    // An empty first answer is taken to mean that gdb did not run at all. Gaps in later rows are
    // reported one by one below.
    if (!expected[0]) FAIL() << "gdb is not usable here";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        ASSERT_TRUE(expected[i].has_value()) << "gdb cannot print it";
        // Both sides are cut to 32 bits because gdb's number is signed: its -1 becomes 0xFFFFFFFF,
        // the same word the evaluator holds.
        EXPECT_EQ(low32(evaluated(rows[i].c_str())), low32(*expected[i]));
    }
}

// A bit field comes back from the tree as kind 3 with its value already extracted. The plain
// number call refuses the same field, so the rows go through CEXP_Gen_Tree.
TEST_P(CompiledProgram, BitFieldsAreResultsOfTheirOwn) {
    const auto program = shapesProgram();
    if (!program) FAIL() << "gcc -m32 is not usable here";
    load(*program);
    stopAtLine("shapes.c", 53);
    const std::vector<std::string> rows = {"gb.a", "gb.b", "gb.c"};
    const auto expected = gdbValues(*program, rows);
    if (!expected[0]) FAIL() << "gdb is not usable here";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Symbol_Node_tag* raw = nullptr;
        ASSERT_EQ(CEXP_Get_Symbol_Node(rows[i].c_str(), &raw), 1);
        Chain chain(raw);
        const ANSWER_tag* a = CEXP_Gen_Tree(chain.get(), stop_);
        ASSERT_NE(a, nullptr) << rows[i];
        EXPECT_EQ(a->kind, 3) << rows[i];
        // low32 turns a negative field into its sign-extended word, so a field holding -1 must
        // read 0xFFFFFFFF and not just its own few bits.
        EXPECT_EQ(a->value, low32(*expected[i])) << rows[i];
    }
    std::uint32_t value = 0;
    // Here 0 is the refusal, and 6433 is the number left for a bit field.
    EXPECT_EQ(CEXP_Eval("gb.b", &value), 0);
    EXPECT_EQ(core::errorState().error(), 6433u);
}

TEST_P(CompiledProgram, EightByteValuesKeepBothWords) {
    const auto program = shapesProgram();
    if (!program) FAIL() << "gcc -m32 is not usable here";
    load(*program);
    stopAtLine("shapes.c", 53);
    // gdbValues returns whole numbers, so the double is scaled by 1000 to keep three decimals, and
    // the 64-bit integer is fetched as a high and a low word.
    const auto expected = gdbValues(*program, {"gd*1000", "gll>>32", "gll&0xffffffff"});
    if (!expected[0]) FAIL() << "gdb is not usable here";
    Symbol_Node_tag* raw = nullptr;
    ASSERT_EQ(CEXP_Get_Symbol_Node("gd", &raw), 1);
    Chain d(raw);
    const ANSWER_tag* a = CEXP_Gen_Tree(d.get(), stop_);
    ASSERT_NE(a, nullptr);
    // The high word is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. For 1.5 the words 0x3FF80000 and 0 join to 0x3FF8000000000000, which memcpy then
    // reinterprets as a double.
    const std::uint64_t bits = (std::uint64_t{a->value_high} << 32) | a->value;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    EXPECT_EQ(static_cast<std::int64_t>(value * 1000), *expected[0]);
    ASSERT_EQ(CEXP_Get_Symbol_Node("gll", &raw), 1);
    Chain ll(raw);
    // Evaluations share one result record, so the words of gd had to be used before this call
    // replaces them.
    a = CEXP_Gen_Tree(ll.get(), stop_);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value_high, low32(*expected[1]));
    EXPECT_EQ(a->value, low32(*expected[2]));
}

// The stop is simulated and no code has stored anything in the frame, so the test supplies the
// locals itself. It then reads them in two frames of the same function.
TEST_P(CompiledProgram, LocalsOfNestedBlocksAndOfAnOuterFrame) {
    const auto program = shapesProgram();
    if (!program) FAIL() << "gcc -m32 is not usable here";
    load(*program);
    stopAtLine("shapes.c", 53);
    // This tool chain's frame base is FB; the locals are poked at their
    // offsets from it.
    const struct {
        const char* name;
        std::uint8_t value;
    } locals[] = {{"local", 3}, {"inner", 4}, {"innermost", 5}};
    // All three are written before any is read, so two locals resolving to the same place would
    // show up as a wrong value. The four bytes are a little-endian int: 3 is 03 00 00 00.
    for (const auto& l : locals) poke(addressOf(l.name), {l.value, 0, 0, 0});
    for (const auto& l : locals) EXPECT_EQ(evaluated(l.name), l.value) << l.name;
    // 3 + 4 * 5 = 23, which also checks that the product is formed first.
    EXPECT_EQ(evaluated("local+inner*innermost"), 23);
    // The same frame one level out: its locals lie at its own frame base.
    const std::uint32_t offset = addressOf("local") - kFrameBase;
    // The offset is unsigned and may wrap when the local lies below the frame base. With a local
    // at 0x6FF0 it is 0xFFFFFFF0, and adding 0x7400 wraps back to 0x73F0, as intended.
    poke(kOuterFrameBase + offset, {99, 0, 0, 0});
    // The code address stays the same and just the frame base changes, so the same name must now
    // read 99.
    CEXP_Set_UpDown_Addr(stop_, kOuterFrameBase);
    EXPECT_EQ(evaluated("local"), 99);
    CEXP_Clear_UpDown_Addr();
    EXPECT_EQ(evaluated("local"), 3);
}

TEST_P(CompiledProgram, FileStaticsOfTheSameNameByScope) {
    const auto program = shapesProgram();
    if (!program) FAIL() << "gcc -m32 is not usable here";
    load(*program);
    stopAtLine("shapes.c", 53);
    EXPECT_EQ(evaluated("same"), 1);
    // A function's value is its address, so this yields a code address inside the other source
    // file without needing a line number.
    std::uint32_t other = 0;
    ASSERT_EQ(CEXP_Eval("other_same", &other), 1);
    Symbol_Node_tag* raw = nullptr;
    ASSERT_EQ(CEXP_Get_Symbol_Node("same", &raw), 1);
    Chain chain(raw);
    // The scope is given explicitly, a few bytes into other_same, so its file's static is found
    // although the target is still stopped in shapes.c. The value 2 tells it from the 1 read
    // above.
    const ANSWER_tag* a = CEXP_Gen_Tree(chain.get(), other + 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 2u);
}

// Rows whose expectation is this family's target model, not the host
// compiler's: basic casts and the sizes of basic types.
TEST_P(CompiledProgram, BasicTypesKeepTheTargetModel) {
    const auto program = shapesProgram();
    if (!program) FAIL() << "gcc -m32 is not usable here";
    load(*program);
    stopAtLine("shapes.c", 53);
    // The program was built with 4-byte ints, yet a basic type named in an expression takes the
    // target's size: 2 for int, 4 for long, 3 for char*.
    EXPECT_EQ(evaluated("sizeof(int)"), 2);
    EXPECT_EQ(evaluated("sizeof(long)"), 4);
    EXPECT_EQ(evaluated("sizeof(char*)"), 3);
    EXPECT_EQ(low32(evaluated("(int)gl")), 0xFFFF86A0u);  // 100000 kept to 16 bits, signed
    // 100000 is 0x186A0 and its low 16 bits are 0x86A0. The unsigned cast leaves them
    // zero-extended, where the signed one above fills the upper half with ones.
    EXPECT_EQ(evaluated("(unsigned int)gl"), 0x86A0);
    // The low byte 0xD2 has its top bit set, so as a signed char it extends to 0xFFFFFFD2, or -46.
    EXPECT_EQ(low32(evaluated("(char)gi")), 0xFFFFFFD2u);
}

TEST_P(CompiledProgram, AssignmentsReadBackByteByByte) {
    const auto program = shapesProgram();
    if (!program) FAIL() << "gcc -m32 is not usable here";
    load(*program);
    stopAtLine("shapes.c", 53);
    const struct {
        const char* text;
        const char* object;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"gzero = 0x1234567", "gzero", {0x67, 0x45, 0x23, 0x01}},
        {"go.in.c = 'q'", "go.in.c", {'q'}},
        {"go.arr[1] = -2", "go.arr[1]", {0xFE, 0xFF, 0xFF, 0xFF}},
        {"gstr = \"abc\"", "gstr", {'a', 'b', 'c', 0, 'o'}},
        {"gs = 300", "gs", {0x2C, 0x01}},
        {"gd = 1.5", "gd", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
    };
    for (const auto& row : rows) {
        // The address is taken first, so that the assignment is the last evaluation before its
        // error number is checked.
        const std::uint32_t at = addressOf(row.object);
        std::uint32_t untouched = 5;
        ASSERT_EQ(CEXP_Eval(row.text, &untouched), 1) << row.text;
        // An assignment succeeds with 1 and still leaves 6403 as the current number; that is how a
        // caller learns there is no value to show.
        EXPECT_EQ(core::errorState().error(), 6403u) << row.text;
        EXPECT_EQ(peek(at, static_cast<std::uint32_t>(row.bytes.size())), row.bytes) << row.text;
    }
}

TEST_P(CompiledProgram, ReferencesBasesAndThis) {
    const auto program = classesProgram();
    if (!program) FAIL() << "g++ -m32 is not usable here";
    load(*program);
    stopAtLine("classes.cpp", 8);  // return own + base_value; in Derived::get
    // The location of the pointer itself, not of the object. It lies in the simulated frame, so
    // its content has to be supplied below.
    const std::uint32_t self = addressOf("this");
    std::uint32_t object = 0;
    ASSERT_EQ(CEXP_Eval("gdp", &object), 1);
    // Stores the object's address low byte first with a zero top byte: 0x012345 becomes 45 23 01
    // 00. The last two checks, which name members without an object, depend on this pointer.
    poke(self, {std::uint8_t(object), std::uint8_t(object >> 8), std::uint8_t(object >> 16), 0});
    const std::vector<std::string> rows = {"gdv.own", "gdp->own", "gref", "target_int"};
    const auto expected = gdbValues(*program, rows);
    if (!expected[0]) FAIL() << "gdb is not usable here";
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(low32(evaluated(rows[i].c_str())), low32(*expected[i])) << rows[i];
    EXPECT_EQ(evaluated("gdv.Base::base_value"), 21);
    EXPECT_EQ(evaluated("gdp->Base::base_value"), 21);
    EXPECT_EQ(evaluated("own"), 42) << "a member through this";
    EXPECT_EQ(evaluated("Base::base_value"), 21) << "a base's member through this";
}

INSTANTIATE_TEST_SUITE_P(Simulated, CompiledProgram, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
