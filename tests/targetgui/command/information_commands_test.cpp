#include "sim_command_fixture.h"

#include "targetgui/command/core_functions.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qel::test {
namespace {

using targetgui::core;

// A program of four units with 30-character names made by gcc -m32 and
// downloaded with the load command.
// A gcc -m32 program built in `folder` from `sources` (shell words) as
// prog.elf in the test folder and downloaded with the load command.
class GccProgramTest : public SimCommandTest {
protected:
    // False when gcc -m32 cannot build it here.
    bool buildAndLoad(const std::filesystem::path& folder, const std::string& sources, const char* entry) {
        std::ofstream(ini_) << "[OTHER]\nFMT=3\nOMF=15\n";
        const std::string compile = "cd '" + folder.string() +
                                    "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static -Wl,-e," +
                                    entry + " -Wl,-Ttext=0x10000 -Wl,--build-id=none " + sources + " -o '" +
                                    (folder_ / "prog.elf").string() + "' 2>/dev/null";
        if (std::system(compile.c_str()) != 0) return false;
        EXPECT_EQ(run("load prog.elf"), 1) << error();
        core().IN1_All_Reset_BP();
        takeOutput();
        clearError();
        return true;
    }
};

class InformationTest : public GccProgramTest {
protected:
    static std::string unit(int n) { return "unit_with_a_long_name_number_" + std::to_string(n); }

    void SetUp() override {
        SimCommandTest::SetUp();
        if (HasFatalFailure()) return;
        std::string sources;
        for (int n = 1; n <= 4; ++n) {
            std::ofstream(folder_ / (unit(n) + ".c"))
                << "int value" << n << " = " << n << ";\nint get" << n << "(void) {\n    return value" << n
                << ";\n}\n";
            sources += " " + unit(n) + ".c";
        }
        if (!buildAndLoad(folder_, sources, "get1")) FAIL() << "gcc -m32 is not usable";
    }
    std::uint32_t symbol(const char* name) {
        std::uint32_t value = 0;
        EXPECT_EQ(core().LOAD_SymToVal(1, name, &value), 1) << name;
        return value;
    }
};

TEST_F(InformationTest, ModuleNamesWrapAfterSeventyCharacters) {
    EXPECT_EQ(run("module"), 1) << error();
    // The third name takes the sum to 90: it starts a line, and the sum
    // starts again without it.
    EXPECT_EQ(takeOutput(), unit(1) + ".c " + unit(2) + ".c \n" + unit(3) + ".c " + unit(4) + ".c \n");
}

TEST_F(InformationTest, FilesOfEachUnit) {
    EXPECT_EQ(run("file"), 1) << error();
    const std::string text = takeOutput();
    EXPECT_EQ(text.find("[" + unit(1) + ".c]\n  "), 0u) << text;
    EXPECT_NE(text.find((folder_ / (unit(4) + ".c")).string() + "\n"), std::string::npos) << text;
    EXPECT_EQ(run("file nosuch.c"), 0);
    EXPECT_NE(error(), 0u);
}

TEST_F(InformationTest, LabelsAndSymbolsByScopeAndName) {
    // The program's names are labels.
    char line[96];
    std::snprintf(line, sizeof line, "\tvalue2 = %XH (%d)\n", symbol("value2"), symbol("value2"));
    EXPECT_EQ(run("label g, value2"), 1) << error();
    EXPECT_EQ(takeOutput(), std::string("GLOBAL LABEL:\n") + line);
    // A name that is not there prints only the header and succeeds.
    EXPECT_EQ(run("label global, nosuch"), 1);
    EXPECT_EQ(takeOutput(), "GLOBAL LABEL:\n");
    EXPECT_EQ(run("label G"), 1) << error();
    const std::string labels = takeOutput();
    EXPECT_EQ(labels.find("GLOBAL LABEL:\n"), 0u);
    EXPECT_NE(labels.find("\tget3 = "), std::string::npos) << labels;
    // No symbols at all: both headers, success, and "not found" left set.
    EXPECT_EQ(run("sym"), 1);
    EXPECT_EQ(takeOutput(), "GLOBAL SYMBOL:\nLOCAL SYMBOL:\n");
    EXPECT_EQ(error(), 6401u);
    EXPECT_EQ(run("sym x"), 0);
    EXPECT_EQ(error(), 2600u);
    EXPECT_EQ(run("sym g, a, b"), 0);
    EXPECT_EQ(error(), 2600u);
}

TEST_F(InformationTest, BreakpointsBySourceLineAndFunction) {
    const std::string source = unit(2) + ".c";
    EXPECT_EQ(run("breakat 3, " + source), 1) << error();
    const std::string first = takeOutput();
    EXPECT_EQ(first.substr(0, 22), "Setting BreakPoint { 0") << first;
    EXPECT_NE(first.find(" [3] " + source + " }\n"), std::string::npos) << first;
    // Again on the same line: the same line printed, one breakpoint.
    EXPECT_EQ(run("breakat 3, " + source), 1) << error();
    EXPECT_EQ(takeOutput(), first);
    EXPECT_EQ(run("breakin get4"), 1) << error();
    const std::string in = takeOutput();
    EXPECT_NE(in.find(" [2] "), std::string::npos) << in;
    EXPECT_NE(in.find(unit(4) + ".c }\n"), std::string::npos) << in;
    EXPECT_EQ(run("sb"), 1) << error();
    const std::string table = takeOutput();
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2) << table;
    EXPECT_EQ(run("breakin nosuch"), 0);
    EXPECT_EQ(error(), 2607u);
}

TEST_F(InformationTest, GoBreakAtRunsToASourceLine) {
    const std::string source = unit(2) + ".c";
    std::uint32_t line3 = 0;
    ASSERT_EQ(core().LOAD_LineToAddr(source.c_str(), 3, &line3), 1);
    char jump[48];
    std::snprintf(jump, sizeof jump, "JMP.A %XH", line3);
    assemble(0x3000, {"NOP", jump});
    ASSERT_EQ(core().IN1_Put_reg(17, 0x8000), 1);
    ASSERT_EQ(core().IN1_Put_PC(0x3000), 1);
    clearError();
    // An empty start runs from the PC.
    EXPECT_EQ(run("gba , 3, " + source), 1) << error();
    EXPECT_EQ(run("wait"), 1) << error();
    std::uint32_t pc = 0;
    ASSERT_EQ(core().IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, line3);
    for (const char* line : {"gba", "gba 3000", "gba 3000, ", "gba 3000, 3, a.c, b"}) {
        clearError();
        EXPECT_EQ(run(line), 0) << line;
        EXPECT_EQ(error(), 2600u) << line;
    }
    EXPECT_EQ(run("gba 3000, 3, nosuch.c"), 0);
    EXPECT_NE(error(), 0u);
}

TEST_F(InformationTest, SectionsListTheirRanges) {
    EXPECT_EQ(run("section"), 1) << error();
    const std::string text = takeOutput();
    EXPECT_EQ(text.substr(0, 45), "NAME                MODULE              TYPE ") << text;
    EXPECT_NE(text.find("START"), std::string::npos);
}

// A program whose one unit gcc names by an absolute path in a subfolder:
// the tables keep that name in their stored form, and the user both reads
// and types it as a native path.
class NativePathTest : public GccProgramTest {
protected:
    void SetUp() override {
        SimCommandTest::SetUp();
        if (HasFatalFailure()) return;
        const auto folder = folder_ / "my src";
        std::filesystem::create_directories(folder);
        source_ = (folder / "prog.c").string();
        std::ofstream(source_) << "int value = 1;\nint get(void) {\n    return value;\n}\n";
        if (!buildAndLoad(folder, "'" + source_ + "'", "get")) FAIL() << "gcc -m32 is not usable";
    }
    std::string source_;
};

TEST_F(NativePathTest, StoredNamesAreShownAndTypedNatively) {
    const struct {
        std::string command;
        std::string shows;
    } cases[] = {
        {"module", source_ + " \n"},
        {"file", "[" + source_ + "]\n  " + source_ + "\n"},
        {"scope " + source_, "[" + source_ + "]\n"},
        {"breakat 3, " + source_, " [3] " + source_ + " }\n"},
        {"sb", " [3] " + source_ + "\n"},
        {"breakin get, " + source_, " [2] " + source_ + " }\n"},
        {"file " + source_, ""},
        {"func", "[" + source_ + "]\n  get\n"},
        {"path " + folder_.string() + "/a;" + folder_.string() + "/b", ""},
        {"path", "SEARCH PATH:  " + folder_.string() + "/a;" + folder_.string() + "/b\n"},
    };
    for (const auto& c : cases) {
        clearError();
        EXPECT_EQ(run(c.command), 1) << c.command << ": " << error();
        const std::string text = takeOutput();
        EXPECT_EQ(text.find('\\'), std::string::npos) << c.command << ": " << text;
        EXPECT_GE(text.size(), c.shows.size()) << c.command << ": " << text;
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.shows.size())), c.shows)
            << c.command << ": " << text;
    }
}

class AssembleTest : public SimCommandTest {};

TEST_F(AssembleTest, LinesAreAssembledUntilAnEmptyOneAndTheNextStartContinues) {
    ASSERT_EQ(core().IN1_Put_PC(0x3000), 1);
    ASSERT_EQ(core().IN1_Set_BP(0x3001), 1);
    ASSERT_EQ(core().IN1_Set_BP(0x3004), 1);
    clearError();
    for (const char* line : {"MOV.W #1,R0", "BAD LINE", "NOP", ""}) ui_->queueDataLine(line);
    EXPECT_EQ(run("a"), 1) << error();
    const std::string blank(14, ' ');
    const std::string text = takeOutput();
    EXPECT_EQ(text.substr(0, 34), "ADDRESS>   LABEL         PROGRAM\n0") << text;
    EXPECT_NE(text.find("003004   " + blank), std::string::npos) << text;
    // The breakpoint inside the new instruction is disabled; the one on the
    // next instruction's first byte stays.
    std::int32_t state = 0;
    ASSERT_EQ(core().IN1_Search_BP(0x3001, &state), 1);
    EXPECT_EQ(state, 257);
    ASSERT_EQ(core().IN1_Search_BP(0x3004, &state), 1);
    EXPECT_EQ(state, 256);
    // The next start without an address goes on after NOP.
    ui_->queueDataLine("");
    EXPECT_EQ(run("a"), 1) << error();
    EXPECT_NE(takeOutput().find("\n003005   "), std::string::npos);
    core().IN1_All_Reset_BP();
}

TEST_F(AssembleTest, TheLastByteOfMemoryRestartsAtThePc) {
    ASSERT_EQ(core().IN1_Put_PC(0x3000), 1);
    ui_->queueDataLine("NOP");
    EXPECT_EQ(run("a ffffff"), 1) << error();
    takeOutput();
    ui_->queueDataLine("");
    EXPECT_EQ(run("a"), 1) << error();
    EXPECT_NE(takeOutput().find("\n003000   "), std::string::npos);
    EXPECT_EQ(run("a 1000000"), 0);
    EXPECT_EQ(error(), 6601u);
}

}  // namespace
}  // namespace qel::test

namespace qel::test {
namespace {

class BitCommandTest : public SimCommandTest {};

// The enumerated bit tables hold the bit symbols of a downloaded program;
// with none, every form that needs an entry fails.
TEST_F(BitCommandTest, WithoutBitSymbolsTheListsFail) {
    if (core().IN1_Get_service_info(275) == 0) GTEST_SKIP() << "the target has no bit symbols";
    EXPECT_EQ(run("bit"), 0);
    EXPECT_EQ(error(), 6401u);
    EXPECT_EQ(takeOutput(), "GLOBAL BIT SYMBOL:\nLOCAL BIT SYMBOL:\n");
    EXPECT_EQ(run("bit local"), 0);
    EXPECT_EQ(error(), 6401u);
    EXPECT_EQ(takeOutput(), "LOCAL BIT SYMBOL:\n");
    // Unlike symbol, a name that is not there fails, and prints nothing.
    EXPECT_EQ(run("bit g, NOSUCH"), 0);
    EXPECT_NE(error(), 0u);
    EXPECT_EQ(takeOutput(), "");
    for (const char* line : {"bit x", "bit g, FLAG, 2", "bit g, FLAG, 1, 0"}) {
        clearError();
        EXPECT_EQ(run(line), 0) << line;
        EXPECT_EQ(error(), 2600u) << line;
    }
}

}  // namespace
}  // namespace qel::test
