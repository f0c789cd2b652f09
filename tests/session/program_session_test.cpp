// A gcc -m32 program read through the settings a user gives: its globals
// printed by the session compared with what gdb prints for the same file,
// set, and run to a breakpoint on the simulated target.
#include "gdb_print_fixture.h"
#include "tests/support/firmware_program.h"
#include "tests/support/split_function_source.h"
#include "session_process_fixture.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kProgram =
    "struct point { int x; short y; unsigned char tag; };\n"
    "struct point origin = { -7, 300, 200 };\n"
    "int table[4] = { 1, -2, 30000, -40000 };\n"
    "int *cursor = &table[2];\n"
    "signed char small = -5;\n"
    "unsigned char byte = 250;\n"
    "short level = -1234;\n"
    "unsigned short wide = 65000;\n"
    "unsigned int big = 4000000000u;\n"
    "int counter;\n"
    "void tick(void) { counter++; }\n"
    "int main(void) { for (;;) tick(); }\n"
    // The simulated target runs Dulo code, not x86: a loop it can run,
    // linked at 018000h. NOP; NOP; JMP.A 018000h.
    "__attribute__((section(\".dulo\"), used))\n"
    "const unsigned char spin[] = { 0xDE, 0xDE, 0xCC, 0x00, 0x80, 0x01 };\n";

bool isUnsigned(const std::string& type) { return type.rfind("unsigned", 0) == 0; }

// What the session printed for `print EXPR`: the type, and the value after
// " = ": the number in hexadecimal, then in decimal in parentheses, or for
// a character type the character when it is printable.
struct Printed {
    std::string type;
    std::string hex;
    std::string decimal;
};

std::map<std::string, Printed> printedLines(const std::string& output) {
    // "(signed int) table[1] = 0xFFFFFFFE (-2)", members of a structure
    // indented by a tab.
    static const std::regex line(R"(^\t?\(([^)]*?) ?\) (\S+) = 0x([0-9A-F]+)(?: \((-?[0-9]+)\)| '.*)?$)");
    std::map<std::string, Printed> printed;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        Printed p{m[1].str(), m[3].str(), m[4].str()};
        if (!m[4].matched) {
            // A character: its byte read with the type's sign.
            const long byte = std::stol(p.hex, nullptr, 16);
            p.decimal = std::to_string(isUnsigned(p.type) || byte < 0x80 ? byte : byte - 0x100);
        }
        printed[m[2].str()] = p;
    }
    return printed;
}

class ProgramSession : public SessionProcessTest {
protected:
    void SetUp() override {
        SessionProcessTest::SetUp();
        write("prog.c", kProgram);
        const std::string compile = "cd " + quoted(folder()) +
                                    " && gcc -m32 -O0 -gdwarf-2 -nostdlib -static -Wl,-e,main "
                                    "-Wl,-Ttext=0x10000 -Wl,--section-start=.dulo=0x18000 "
                                    "-Wl,--build-id=none prog.c -o prog.elf 2>/dev/null";
        if (std::system(compile.c_str()) != 0) FAIL() << "gcc -m32 is not usable";
        elf_ = folder() / "prog.elf";
    }

    std::filesystem::path elf_;
};

TEST_F(ProgramSession, GlobalsPrintAsGdbPrintsThemAndTheSettingsFileStaysAsItWas) {
    // Two lines name the compiler and the object format; nothing else.
    const auto settings = write("elf.ini", "[OTHER]\nOMF=15\nFMT=3\n");
    const std::string before = readFile(settings);
    const std::vector<std::string> values = {"table[0]", "table[1]", "table[2]", "table[3]", "*cursor",
                                             "small",    "byte",     "level",    "wide",     "big",
                                             "counter"};
    std::string script = "l prog.elf\nprint origin\nprint cursor\n";
    for (const auto& v : values) script += "print " + v + "\n";
    script += "set table[1], -77\nprint table[1]\nset wide, 12345\nprint wide\n";
    const auto file = write("globals.scr", script);

    const SessionOutcome out = runSession("--settings " + quoted(settings) + " --script " + quoted(file) + " --strict");
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_THAT(out.output, Not(HasSubstr("ERROR"))) << out.output;
    EXPECT_EQ(readFile(settings), before);

    // Each scalar and each member against gdb's reading of the same file:
    // signed types as print/d shows them, unsigned ones as print/u does.
    const auto signedValues = gdbPrinted(elf_, values, "d");
    const auto unsignedValues = gdbPrinted(elf_, values, "u");
    const std::string upToSet = out.output.substr(0, out.output.find("set table[1]"));
    const auto printed = printedLines(upToSet);
    ASSERT_TRUE(signedValues[0].has_value()) << "gdb is not usable";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto it = printed.find(values[i]);
        ASSERT_NE(it, printed.end()) << values[i] << "\n" << out.output;
        const auto& gdb = isUnsigned(it->second.type) ? unsignedValues[i] : signedValues[i];
        EXPECT_EQ(it->second.decimal, gdb.value_or("(none)")) << values[i] << " (" << it->second.type << ")";
    }
    const auto signedMembers = printedMembers(gdbPrinted(elf_, {"origin"}, "d")[0].value_or(""));
    const auto unsignedMembers = printedMembers(gdbPrinted(elf_, {"origin"}, "u")[0].value_or(""));
    ASSERT_EQ(signedMembers.size(), 3u);
    for (std::size_t i = 0; i < signedMembers.size(); ++i) {
        const auto it = printed.find(signedMembers[i].first);
        ASSERT_NE(it, printed.end()) << signedMembers[i].first << "\n" << out.output;
        const auto& gdb = isUnsigned(it->second.type) ? unsignedMembers[i] : signedMembers[i];
        EXPECT_EQ(it->second.decimal, gdb.second) << "origin." << gdb.first;
    }
    // The pointer shows the address it holds, then the value there.
    const auto address = gdbPrinted(elf_, {"cursor", "*cursor"}, "u");
    ASSERT_NE(printed.find("cursor"), printed.end()) << out.output;
    EXPECT_EQ(std::to_string(std::stoul(printed.at("cursor").hex, nullptr, 16)), address[0]);
    EXPECT_EQ(printed.at("cursor").decimal, signedValues[4].value_or("(none)"));

    // What set wrote is what print reads back.
    const auto afterSet = printedLines(out.output.substr(upToSet.size()));
    ASSERT_EQ(afterSet.count("table[1]"), 1u) << out.output;
    EXPECT_EQ(afterSet.at("table[1]").decimal, "-77");
    ASSERT_EQ(afterSet.count("wide"), 1u) << out.output;
    EXPECT_EQ(afterSet.at("wide").decimal, "12345");
}

// `func` lists the two pieces gcc makes of a function at -O2 each with the
// address its code starts at, as gdb gives the function's
// locations; a function of one piece is listed by its name alone.
TEST_F(ProgramSession, FuncTellsThePiecesOfASplitFunctionApartByTheirAddresses) {
    write("flash.c", kSplitFunctionSource);
    const std::string compile = "cd " + quoted(folder()) +
                                " && gcc -m32 -O2 -gdwarf-2 -gstrict-dwarf -nostdlib -static -Wl,-e,main "
                                "-Wl,-Ttext=0x10000 -Wl,--build-id=none flash.c -o flash.elf 2>/dev/null";
    if (std::system(compile.c_str()) != 0) FAIL() << "gcc -m32 is not usable";
    const auto gdb = gdbFunctionLocations(folder() / "flash.elf", "flash_erase");
    ASSERT_TRUE(gdb) << gdb.error;
    ASSERT_EQ(gdb.addresses.size(), 2u) << "gcc made no second piece";
    std::vector<std::string> expected;
    for (const std::uint32_t at : gdb.addresses) {
        char line[64];
        std::snprintf(line, sizeof line, "  flash_erase at %06Xh\n", static_cast<unsigned>(at));
        expected.emplace_back(line);
    }

    const auto settings = write("elf.ini", "[OTHER]\nOMF=15\nFMT=3\n");
    const auto script = write("func.scr", "l flash.elf\nfunc\n");
    const SessionOutcome out = runSession("--settings " + quoted(settings) + " --script " + quoted(script) + " --strict");
    ASSERT_EQ(out.status, 0) << out.output;
    for (const std::string& line : expected) EXPECT_THAT(out.output, HasSubstr(line));
    EXPECT_THAT(out.output, HasSubstr("  erase_one\n"));
    EXPECT_THAT(out.output, Not(HasSubstr("  flash_erase\n"))) << "a row that tells no piece";
}

// The firmware built as a user builds it, without -gstrict-dwarf: gcc gives
// flash_erase, which it splits into a hot and a cold part at -O2, by a
// range list. `func` lists each piece at the address gdb's disassembly gives
// it, and a breakpoint by its name goes where gdb says the function is.
TEST_F(ProgramSession, FuncListsThePiecesOfAFunctionGivenByARangeList) {
    using namespace qel::test;
    const auto& program = firmwareProgram(FirmwareLevel::O2, FirmwareNaming::Own, FirmwareDwarf::GccDefault);
    ASSERT_TRUE(program) << program.error;
    const auto gdb = askGdb(program.path, {"disassemble flash_erase", "info address flash_erase"});
    ASSERT_TRUE(gdb) << gdb.error;
    std::vector<std::string> expected;
    static const std::regex range(R"re(Address range 0x([0-9a-f]+) to)re");
    for (std::sregex_iterator m(gdb.answers[0].begin(), gdb.answers[0].end(), range), end; m != end; ++m) {
        char line[64];
        std::snprintf(line, sizeof line, "  flash_erase at %06lXh\n", std::stoul((*m)[1], nullptr, 16));
        expected.emplace_back(line);
    }
    ASSERT_EQ(expected.size(), 2u) << "gcc made no cold piece: " << gdb.answers[0];
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(gdb.answers[1], entry, std::regex("at address 0x([0-9a-f]+)"))) << gdb.answers[1];
    char breakpoint[64];
    std::snprintf(breakpoint, sizeof breakpoint, "Setting BreakPoint { %06lX ", std::stoul(entry[1], nullptr, 16));

    const auto settings = write("elf.ini", "[OTHER]\nOMF=15\nFMT=3\n");
    std::filesystem::copy_file(program.path, folder() / "firmware.elf");
    const auto script = write("func.scr", "l firmware.elf\nfunc\nbreakin flash_erase\n");
    const SessionOutcome out = runSession("--settings " + quoted(settings) + " --script " + quoted(script) + " --strict");
    ASSERT_EQ(out.status, 0) << out.output;
    for (const std::string& line : expected) EXPECT_THAT(out.output, HasSubstr(line));
    EXPECT_THAT(out.output, Not(HasSubstr("  flash_erase\n"))) << "a row that tells no piece";
    EXPECT_THAT(out.output, HasSubstr(breakpoint));
}

// What the desktop program keeps: its own profile remembers the definition
// file, whose product's profile holds the Init sheet's choices. The session
// starts from a copy of that one, with nothing given on its command line.
TEST_F(ProgramSession, StartsFromTheSettingsTheDesktopKeeps) {
    const auto definition = write("bin/board.def", "[GENERAL]\nProductName=lab\n");
    write("config/qelvar/qelvar.ini", "[Setting]\nDefFileName=" + definition.string() + "\nNextHide=1\n");
    const auto product = write("config/qelvar/lab.ini", "[OTHER]\nOMF=15\nFMT=3\nHIDE=0\n");
    const std::string before = readFile(product);
    const auto file = write("load.scr", "l prog.elf\nprint table[3]\n");

    const SessionOutcome out = runSession("--script " + quoted(file) + " --strict");
    ASSERT_EQ(out.status, 0) << out.output;
    const auto printed = printedLines(out.output);
    ASSERT_EQ(printed.count("table[3]"), 1u) << out.output;
    EXPECT_EQ(printed.at("table[3]").decimal, gdbPrinted(elf_, {"table[3]"}, "d")[0].value_or("(none)"));
    EXPECT_EQ(readFile(product), before);

    // Without the remembered definition the program's own profile counts,
    // and it names no ELF reading: the load fails and the strict run says so.
    write("config/qelvar/qelvar.ini", "[OTHER]\nHIDE=0\n");
    const SessionOutcome own = runSession("--script " + quoted(file) + " --strict");
    EXPECT_EQ(own.status, 3) << own.output;
    EXPECT_THAT(own.output, HasSubstr("ERROR 1552"));
}

TEST_F(ProgramSession, RunsToABreakpointAndStopsThere) {
    const auto settings = write("elf.ini", "[OTHER]\nOMF=15\nFMT=3\n");
    const auto file = write("run.scr",
                            "l prog.elf\n"
                            "sb spin+1\n"
                            "g spin\n"
                            "wait\n"
                            "r pc\n"
                            "sb\n");
    const SessionOutcome out = runSession("--settings " + quoted(settings) + " --script " + quoted(file) + " --strict");
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_THAT(out.output, HasSubstr("wait\n>r pc\nPC: 018001\n")) << out.output;
    EXPECT_THAT(out.output, HasSubstr("sb\n   018001\n")) << out.output;
}

}  // namespace
}  // namespace qel::test
