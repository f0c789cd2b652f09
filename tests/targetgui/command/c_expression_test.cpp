/*
 * Builds small C programs with gcc, loads them and checks what the C-level commands print, change
 * or refuse. Each test sends command lines through run, which returns 1 or 0, then compares the
 * text from takeOutput and the number from error. The fixtures leave the PC inside a known
 * function, with output and error empty. Output gathers until it is taken, so several commands can
 * share one comparison.
 */
#include "sim_command_fixture.h"

#include "targetgui/command/core_functions.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace qel::test {
namespace {

using targetgui::core;

// A gcc -m32 program with a structure, an array, a pointer and an
// enumeration, downloaded with the load command.
class CExpressionTest : public SimCommandTest {
protected:
    void SetUp() override {
        SimCommandTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be tested here before the folder and settings file are used.
        if (HasFatalFailure()) return;
        std::ofstream(ini_) << "[OTHER]\nFMT=3\nOMF=15\n";
        std::ofstream(folder_ / "shapes.c") << "struct point { int x; short y; };\n"
                                               "enum colour { RED, GREEN = 5 };\n"
                                               "struct point origin = {3, -4};\n"
                                               "int table[3] = {1, 2, 3};\n"
                                               "int *where = &table[1];\n"
                                               "enum colour shade = GREEN;\n"
                                               "int main(void) { return table[0]; }\n";
        // With -nostdlib there is no start-up code, so main itself is the entry point. The text
        // section starts at 0x10000 and main is the sole function, which is why the call stack
        // test can expect the address 010000.
        const std::string compile = "cd '" + folder_.string() +
                                    "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static "
                                    "-Wl,-e,main -Wl,-Ttext=0x10000 -Wl,--build-id=none shapes.c -o "
                                    "shapes.elf 2>/dev/null";
        if (std::system(compile.c_str()) != 0) FAIL() << "gcc -m32 is not usable";
        if (core().IN1_Get_service_info(276) == 0) GTEST_SKIP() << "no C-level information";
        ASSERT_EQ(run("load shapes.elf"), 1) << error();
        std::uint32_t main = 0;
        // The address of main goes straight into the PC, so no run or step command is needed to
        // bring main's unit into force.
        ASSERT_EQ(core().LOAD_SymToVal(0, "main", &main), 1);
        ASSERT_EQ(core().IN1_Put_PC(main), 1);
        takeOutput();
        clearError();
    }
    // EXPECT is used because ASSERT needs a function returning void; a failed lookup is reported
    // under the symbol's name.
    std::uint32_t label(const char* name) {
        std::uint32_t value = 0;
        EXPECT_EQ(core().LOAD_SymToVal(0, name, &value), 1) << name;
        return value;
    }
};

TEST_F(CExpressionTest, PrintShowsTypeValueAndDetail) {
    for (const char* expression : {"origin", "table", "where", "shade", "origin.y", "*where"}) {
        EXPECT_EQ(run(std::string("print ") + expression), 1) << expression << ": " << error();
    }
    char expected[512];
    // A 16-bit -4 is 0x10000 - 4 = 0xFFFC. For table and where the hexadecimal number is an
    // address and the parentheses hold the int found there: table[0] is 1, and where points one
    // int, 4 bytes, further on, to 2.
    std::snprintf(expected, sizeof expected,
                  "(struct point ) origin = 0x%X\n"
                  "\t(signed int ) x = 0x3 (3)\n"
                  "\t(signed short ) y = 0xFFFC (-4)\n\n"
                  "(signed int [3]) table = 0x%X (1)\n\n"
                  "(signed int *) where = 0x%X (2)\n\n"
                  "(enum colour) shade = \"GREEN\" 0x5 (5)\n\n"
                  "(signed short) origin.y = 0xFFFC (-4)\n\n"
                  "(signed int) *where = 0x2 (2)\n\n",
                  label("origin"), label("table"), label("table") + 4);
    EXPECT_EQ(takeOutput(), expected);
}

TEST_F(CExpressionTest, SetAssignsAndPrintsNothing) {
    EXPECT_EQ(run("set origin.x, 42"), 1) << error();
    EXPECT_EQ(takeOutput(), "");
    EXPECT_EQ(run("print origin.x"), 1) << error();
    EXPECT_EQ(takeOutput(), "(signed int) origin.x = 0x2A (42)\n\n");
    // An assignment stays silent even when given to print, unlike the plain read above.
    EXPECT_EQ(run("print table[2] = 9"), 1) << error();
    EXPECT_EQ(takeOutput(), "");
    EXPECT_EQ(run("set a=b, 1"), 0);
    EXPECT_EQ(error(), 2600u);
    EXPECT_EQ(run("print " + std::string(200, 'a')), 0);
    EXPECT_EQ(error(), 1801u);
    EXPECT_EQ(run("print nosuchname"), 0);
    EXPECT_NE(error(), 0u);
}

TEST_F(CExpressionTest, DisplayStringSwitch) {
    EXPECT_EQ(run("_dispstring on"), 1) << error();
    // Without an argument the command reports the state and leaves it ON; the other accepted forms
    // set it, in either case, and report the result.
    EXPECT_EQ(run("_dispstring"), 1) << error();
    EXPECT_EQ(run("_dispstring OFF"), 1) << error();
    EXPECT_EQ(takeOutput(), "DisplayString (ON)\nDisplayString (ON)\nDisplayString (OFF)\n");
    EXPECT_EQ(run("_dispstring maybe"), 0);
    EXPECT_EQ(error(), 2600u);
}

}  // namespace
}  // namespace qel::test

namespace qel::test {
namespace {

TEST_F(CExpressionTest, FunctionsAndTheCallStack) {
    EXPECT_EQ(run("func"), 1) << error();
    EXPECT_EQ(takeOutput(), "[shapes.c]\n  main\n");
    EXPECT_EQ(run("func nosuch"), 0);
    EXPECT_NE(error(), 0u);

    // main is the only frame: the walk's end is no error, and there is
    // nothing to go up or down to.
    clearError();
    EXPECT_EQ(run("where"), 1) << error();
    EXPECT_EQ(error(), 0u);
    const std::string where = takeOutput();
    // The first 14 characters cover the arrow, the name and the line, main being on the seventh
    // line of shapes.c. The last 11 hold 0x10000 in six digits; the text between is not checked.
    EXPECT_EQ(where.substr(0, 14), " --> main [7] ") << where;
    EXPECT_EQ(where.substr(where.size() - 11), " :: 010000\n") << where;
    EXPECT_EQ(run("up"), 0);
    EXPECT_EQ(error(), 2605u);
    EXPECT_EQ(run("down"), 0);
    EXPECT_EQ(error(), 2606u);
    EXPECT_EQ(run("up 1"), 0);
    EXPECT_EQ(error(), 2600u);
    EXPECT_EQ(takeOutput(), "");
}

}  // namespace
}  // namespace qel::test

namespace qel::test {
namespace {

// Two units, each with a typedef the other lacks: whether a name is a type
// is decided as print reads the text, so the PC's unit must be in force by
// then, also right after the PC moved and after a text that failed.
class CExpressionScopeTest : public CExpressionTest {
protected:
    void SetUp() override {
        CExpressionTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(folder_ / "gauge.c") << "typedef unsigned short u16;\n"
                                              "u16 counter = 513;\n"
                                              "int gauge(void) { return counter; }\n";
        std::ofstream(folder_ / "radio.c") << "typedef struct channel { short x, y, z; } channel_t;\n"
                                              "channel_t channels[2];\n"
                                              "int radio(void) { return channels[0].x; }\n";
        const std::string compile = "cd '" + folder_.string() +
                                    "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static "
                                    "-Wl,-e,gauge -Wl,-Ttext=0x10000 -Wl,--build-id=none gauge.c "
                                    "radio.c -o units.elf 2>&1";
        ASSERT_EQ(std::system(compile.c_str()), 0) << "gcc -m32 could not build the two units";
        ASSERT_EQ(run("load units.elf"), 1) << error();
        takeOutput();
        clearError();
    }
    // Setting the PC is enough to change the unit in which print reads names; the target does not
    // have to run.
    void stopIn(const char* function) {
        ASSERT_EQ(core().IN1_Put_PC(label(function)), 1) << function;
    }
};

TEST_F(CExpressionScopeTest, PrintReadsTheTextInThePcsUnit) {
    stopIn("gauge");
    EXPECT_EQ(run("print counter"), 1) << error();
    stopIn("radio");
    EXPECT_EQ(run("print sizeof(channel_t)"), 1) << error();
    // No u16 in this unit: the cast is no expression here.
    EXPECT_EQ(run("print (u16)counter"), 0);
    // Going back makes the very text that just failed valid again, so neither the failure nor
    // radio's unit may linger. The refused line adds no output, hence three results from four
    // prints. channel_t holds three 2-byte shorts, which gives 6, and 513 is 0x201.
    stopIn("gauge");
    EXPECT_EQ(run("print (u16)counter"), 1) << error();
    EXPECT_EQ(takeOutput(), "(unsigned short) counter = 0x201 (513)\n\n"
                            "([Immediate]) sizeof(channel_t) = 0x6 (6)\n\n"
                            "(unsigned short) (u16)counter = 0x201 (513)\n\n");
}

}  // namespace
}  // namespace qel::test
