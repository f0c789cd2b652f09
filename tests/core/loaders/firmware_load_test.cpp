// The firmware-like program of tests/support/firmware, built by the system's
// gcc at every optimisation level, through the whole load; where its
// functions start, which file and line each address is at, and where each
// line's code is, checked against gdb on the same file.
#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/load.h"
#include "core/debuginfo/cv_location.h"
#include "core/cppdb/location_target.h"
#include "core/debuginfo/cv_variable.h"
#include "core/target/error_state.h"
#include "pipeline_fixture.h"
#include "tests/support/firmware_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace qel::core::loaders {
namespace {

using qel::test::askGdb;
using qel::test::FirmwareLevel;
using qel::test::firmwareLevelFlag;
using qel::test::firmwareProgram;
using test::kSectionsCrossType;

// Every function of the program that has code of its own at some level;
// a file's own (static) functions are looked up in their file, as a user
// names them to break in.
struct FirmwareFunction {
    const char* name;
    const char* file;  // for a static function
};
const FirmwareFunction kFunctions[] = {
    {"main", nullptr},         {"next_event", "main.c"},  {"sample_all", "main.c"}, {"pid_update", nullptr},
    {"on_idle", "motor.c"},    {"on_start", "motor.c"},   {"on_run", "motor.c"},    {"on_brake", "motor.c"},
    {"on_fault", "motor.c"},   {"motor_step", nullptr},   {"advance", "ring.c"},    {"ring_push", nullptr},
    {"ring_pop", nullptr},     {"clip", "sensor.c"},      {"sensor_init", nullptr}, {"sensor_read", nullptr},
    {"comms_receive", nullptr}, {"scale_value", nullptr}, {"checksum16", nullptr},  {"memset", nullptr},
    {"memcpy", nullptr},        {"motor_recover", nullptr},
};

// A position as gdb's `info line` gives it: 'Line 7 of "motor.c" starts at
// address 0x10040 <pid_update> and ends at 0x10049 <pid_update+9>.'
struct GdbLine {
    std::string file;
    unsigned line = 0;
    std::uint32_t address = 0;
};

std::optional<GdbLine> gdbLine(const std::string& answer) {
    static const std::regex form(R"re(Line (\d+) of "([^"]+)"\s+(?:starts at|is at) address (0x[0-9a-f]+))re");
    std::smatch m;
    if (!std::regex_search(answer, m, form)) return std::nullopt;
    return GdbLine{std::filesystem::path(m[2].str()).filename().string(), static_cast<unsigned>(std::stoul(m[1])),
                   static_cast<std::uint32_t>(std::stoul(m[3], nullptr, 16))};
}

std::string fileName(const char* path) {
    if (path == nullptr) return "(none)";
    std::string text(path);
    const std::size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Each case runs with the in-memory database and with the on-demand one.
class FirmwareLoadTest : public test::PipelineTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        // The next test's database is an in-memory one again.
        LoadDebugInfo::IsOnDemand(0);
        LoadDebugInfo::OnDemandTempDir("");
        PipelineTest::TearDown();
    }
    // Loads the program's symbols and debugging information only.
    ::testing::AssertionResult load(FirmwareLevel level,
                                    qel::test::FirmwareNaming naming = qel::test::FirmwareNaming::Own,
                                    qel::test::FirmwareDwarf dwarf = qel::test::FirmwareDwarf::Strict) {
        const auto& program = firmwareProgram(level, naming, dwarf);
        if (!program) return ::testing::AssertionFailure() << program.error;
        const bool onDemand = GetParam();
        if (LOAD_File(program.path.c_str(), "", 5, 3, kSectionsCrossType, nullptr, onDemand ? 1 : 0,
                      onDemand ? folder_.path("").c_str() : "", "Qelvar") != 1)
            return ::testing::AssertionFailure() << "the load failed: ERROR " << errorState().error() << ": "
                                                 << errorState().text(0);
        return ::testing::AssertionSuccess();
    }
};

TEST_P(FirmwareLoadTest, LoadsAtEveryOptimisationLevel) {
    for (const FirmwareLevel level : qel::test::kFirmwareLevels) {
        SCOPED_TRACE(firmwareLevelFlag(level));
        EXPECT_TRUE(load(level));
    }
}

// By name a function is found where its code is, in the file that defines
// it, at the line gdb gives for its first address; the same address is at
// that line, and every file's first function too (where the line rows of
// the unit before end).
TEST_P(FirmwareLoadTest, FunctionsAreFoundWhereGdbFindsThem) {
    for (const FirmwareLevel level : qel::test::kFirmwareLevels) {
        SCOPED_TRACE(firmwareLevelFlag(level));
        ASSERT_TRUE(load(level));
        std::vector<std::string> commands;
        for (const FirmwareFunction& f : kFunctions)
            commands.push_back(std::string("info line ") + (f.file ? std::string(f.file) + ":" : "") + f.name);
        const auto gdb = askGdb(firmwareProgram(level).path, commands);
        ASSERT_TRUE(gdb) << gdb.error;
        int compared = 0;
        std::map<std::string, std::string> definedIn;  // function -> file, as gdb says
        std::vector<std::string> lines;                 // the functions' first lines
        for (std::size_t i = 0; i < std::size(kFunctions); ++i) {
            const char* name = kFunctions[i].name;
            const char* unit = kFunctions[i].file;
            SCOPED_TRACE(name);
            const auto expected = gdbLine(gdb.answers[i]);
            // Inlined everywhere at this level: gdb has no code of its own to give.
            if (!expected || gdb.answers[i].find("<" + std::string(name)) == std::string::npos) continue;
            ++compared;
            definedIn[name] = expected->file;
            std::uint32_t start = 0;
            ASSERT_EQ(LOAD_FuncIn2(unit, name, &start), 1) << "ERROR " << errorState().error();
            EXPECT_EQ(start, expected->address) << gdb.answers[i];
            const char* file = nullptr;
            std::uint16_t line = 0;
            ASSERT_EQ(LOAD_GetFUNCinfo(unit, name, &file, &line), 1) << "ERROR " << errorState().error();
            EXPECT_EQ(fileName(file) + ":" + std::to_string(line),
                      expected->file + ":" + std::to_string(expected->line)) << gdb.answers[i];
            file = nullptr;
            line = 0;
            ASSERT_EQ(LOAD_AddrToLine(expected->address, &line, &file), 1) << "ERROR " << errorState().error();
            EXPECT_EQ(fileName(file) + ":" + std::to_string(line),
                      expected->file + ":" + std::to_string(expected->line)) << gdb.answers[i];
            lines.push_back(expected->file + ":" + std::to_string(expected->line));
        }
        EXPECT_GE(compared, 12) << "gdb gave too few functions with code to compare";

        // And back: where the code of each of those lines starts.
        std::vector<std::string> lineCommands;
        for (const std::string& line : lines) lineCommands.push_back("info line " + line);
        const auto gdbLines = askGdb(firmwareProgram(level).path, lineCommands);
        ASSERT_TRUE(gdbLines) << gdbLines.error;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i]);
            const auto expected = gdbLine(gdbLines.answers[i]);
            ASSERT_TRUE(expected) << gdbLines.answers[i];
            std::uint32_t address = 0;
            ASSERT_EQ(LOAD_LineToAddr(expected->file.c_str(), expected->line, &address), 1)
                << "ERROR " << errorState().error();
            EXPECT_EQ(address, expected->address) << gdbLines.answers[i];
        }

        // Each unit lists the functions it defines, not those it only declares.
        std::vector<std::string> units;
        for (const char* unit = LOAD_GetOBJname(2); unit != nullptr; unit = LOAD_GetOBJname(3)) units.emplace_back(unit);
        EXPECT_EQ(units.size(), 6u);
        for (const std::string& unit : units) {
            SCOPED_TRACE(unit);
            int mode = 2, listed = 0;
            for (const char* name; (name = LOAD_GetFUNCname(unit.c_str(), mode)) != nullptr; mode = 3, ++listed) {
                const auto it = definedIn.find(name);
                if (it != definedIn.end()) EXPECT_EQ(it->second, fileName(unit.c_str())) << name << " is listed";
            }
            EXPECT_GT(listed, 0) << "the unit lists no function";
        }
    }
}

// Every address a statement row starts at is shown at the file and line gdb
// shows it at: where rows of one line follow rows of another at the same
// address, where one unit's rows start at the end of the unit before.
TEST_P(FirmwareLoadTest, EveryRowsAddressIsAtTheLineGdbShows) {
    for (const FirmwareLevel level : qel::test::kFirmwareLevels) {
        SCOPED_TRACE(firmwareLevelFlag(level));
        ASSERT_TRUE(load(level));
        const auto rows = qel::test::statementRows(firmwareProgram(level).path);
        ASSERT_TRUE(rows) << rows.error;
        std::vector<std::string> commands;
        for (const std::uint32_t address : rows.addresses) commands.push_back("info line *" + std::to_string(address));
        const auto gdb = askGdb(firmwareProgram(level).path, commands);
        ASSERT_TRUE(gdb) << gdb.error;
        for (std::size_t i = 0; i < rows.addresses.size(); ++i) {
            const auto expected = gdbLine(gdb.answers[i]);
            ASSERT_TRUE(expected) << gdb.answers[i];
            const char* file = nullptr;
            std::uint16_t line = 0;
            EXPECT_EQ(LOAD_AddrToLine(rows.addresses[i], &line, &file), 1) << gdb.answers[i];
            EXPECT_EQ(fileName(file) + ":" + std::to_string(line),
                      expected->file + ":" + std::to_string(expected->line)) << gdb.answers[i];
        }
        EXPECT_GE(rows.addresses.size(), 80u);
    }
}

// The parameters and locals of a function's own code (its out-of-line copy
// too, which takes its names from the abstract instance) are in its scope,
// at the frame-base offsets gdb gives for them, wherever gdb has one place
// for them: "Symbol event is a variable at frame base reg $esp offset 4+4".
TEST_P(FirmwareLoadTest, ParametersAndLocalsAreWhereGdbSaysTheyAre) {
    const FirmwareFunction functions[] = {
        {"on_fault", "motor.c"}, {"pid_update", nullptr}, {"motor_recover", nullptr}, {"ring_push", nullptr},
        {"comms_receive", nullptr}, {"checksum16", nullptr}, {"sensor_read", nullptr},
    };
    static const std::regex place(R"re(Symbol (\w+) is a variable at frame base reg \$\w+ offset \d+\+(-?\d+), length)re");
    constexpr std::uint32_t kFrameBaseStep = 0x91;
    for (const FirmwareLevel level : qel::test::kFirmwareLevels) {
        SCOPED_TRACE(firmwareLevelFlag(level));
        ASSERT_TRUE(load(level));
        std::vector<std::string> commands;
        for (const FirmwareFunction& f : functions)
            commands.push_back(std::string("info scope ") + (f.file ? std::string(f.file) + ":" : "") + f.name);
        const auto gdb = askGdb(firmwareProgram(level).path, commands);
        ASSERT_TRUE(gdb) << gdb.error;
        int compared = 0;
        for (std::size_t i = 0; i < std::size(functions); ++i) {
            SCOPED_TRACE(functions[i].name);
            std::uint32_t start = 0;
            ASSERT_EQ(LOAD_FuncIn2(functions[i].file, functions[i].name, &start), 1) << "ERROR " << errorState().error();
            for (std::sregex_iterator m(gdb.answers[i].begin(), gdb.answers[i].end(), place), end; m != end; ++m) {
                const std::string name = (*m)[1];
                const std::int32_t offset = std::stoi((*m)[2]);
                SCOPED_TRACE(name);
                ++compared;
                ASSERT_TRUE(RefDebugInfo::SetCurrentScope(start));
                const CVVariable* variable = RefDebugInfo::Name2Vari(name.c_str(), kScopeLocal);
                ASSERT_NE(variable, nullptr) << "not in the scope of its function";
                const CVLocationList& steps = *variable->GetLocation();
                ASSERT_EQ(steps.size(), 1u) << gdb.answers[i];
                EXPECT_EQ(steps[0]->GetOp(), kFrameBaseStep);
                EXPECT_EQ(static_cast<std::int32_t>(steps[0]->GetOperand1()), offset) << gdb.answers[i];
            }
        }
        // Optimised, most live in registers and location lists instead.
        EXPECT_GE(compared, 2) << "gdb gave too few parameters with one place to compare";
    }
}

// A stopped target whose registers each hold their own number's pattern;
// a location that names a register is told by its number, not read.
class RegisterPatternTarget final : public cppdb::LocationTarget {
public:
    std::uint32_t debugRegister(std::uint32_t number) override { return 0x1000 + number * 0x100; }
    std::uint32_t memoryValue(std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t addressSize() override { return 4; }
    std::uint32_t targetRegister(std::uint32_t) override { return 0; }
    std::optional<cppdb::SelectedFrame> selectedFrame() override { return std::nullopt; }
};

// Optimised, a parameter or local lives in one place over one range of the
// code and in another over the next, as its location list says: at each
// address of a range where gdb has it in a register it is in that register,
// and where no range holds it has no place at all.
TEST_P(FirmwareLoadTest, LocationListsPlaceVariablesWhereGdbDoes) {
    const FirmwareFunction functions[] = {
        {"pid_update", nullptr}, {"checksum16", nullptr}, {"ring_pop", nullptr}, {"sensor_read", nullptr},
        {"comms_receive", nullptr}, {"motor_step", nullptr}, {"scale_value", nullptr}, {"main", nullptr},
    };
    static const std::regex symbol(R"re(Symbol (\w+) is multi-location:\n((?:  Range [^\n]*\n(?:     [^\n]*\n|\n)*)+))re");
    static const std::regex range(R"re(Range (0x[0-9a-f]+)-(0x[0-9a-f]+): a variable in \$(\w+))re");
    static const std::regex anyRange(R"re(Range (0x[0-9a-f]+)-(0x[0-9a-f]+))re");
    const std::map<std::string, std::uint32_t> dwarfNumber = {{"eax", 0}, {"ecx", 1}, {"edx", 2}, {"ebx", 3},
                                                              {"esp", 4}, {"ebp", 5}, {"esi", 6}, {"edi", 7}};
    RegisterPatternTarget target;
    cppdb::ScopedLocationTarget installed(target);
    for (const FirmwareLevel level : {FirmwareLevel::O1, FirmwareLevel::O2, FirmwareLevel::Os}) {
        SCOPED_TRACE(firmwareLevelFlag(level));
        ASSERT_TRUE(load(level));
        std::vector<std::string> commands;
        for (const FirmwareFunction& f : functions) commands.push_back(std::string("info scope ") + f.name);
        const auto gdb = askGdb(firmwareProgram(level).path, commands);
        ASSERT_TRUE(gdb) << gdb.error;
        int inRegister = 0, nowhere = 0;
        for (std::size_t i = 0; i < std::size(functions); ++i) {
            SCOPED_TRACE(functions[i].name);
            std::uint32_t start = 0;
            ASSERT_EQ(LOAD_FuncIn2(nullptr, functions[i].name, &start), 1) << "ERROR " << errorState().error();
            const std::string& answer = gdb.answers[i];
            for (std::sregex_iterator m(answer.begin(), answer.end(), symbol), end; m != end; ++m) {
                const std::string name = (*m)[1];
                const std::string ranges = (*m)[2];
                SCOPED_TRACE(name + ":\n" + ranges);
                // Where the variable is, asked at an address as the evaluator asks.
                const auto place = [&](std::uint32_t address) -> std::optional<std::pair<std::uint32_t, int>> {
                    if (CEXP_Set_Scope(address) != 1) return std::nullopt;
                    const CVVariable* variable = RefDebugInfo::Name2Vari(name.c_str(), kScopeLocal);
                    if (variable == nullptr) return std::nullopt;
                    std::uint32_t value = 0;
                    int isRegister = 0;
                    if (!Location2Addr(variable->GetLocation(), &value, &isRegister)) return std::make_pair(0u, -1);
                    return std::make_pair(value, isRegister);
                };
                bool startHeld = false;
                for (std::sregex_iterator r(ranges.begin(), ranges.end(), anyRange); r != end; ++r) {
                    const auto low = static_cast<std::uint32_t>(std::stoul((*r)[1], nullptr, 16));
                    const auto high = static_cast<std::uint32_t>(std::stoul((*r)[2], nullptr, 16));
                    startHeld = startHeld || (low <= start && start < high);
                }
                for (std::sregex_iterator r(ranges.begin(), ranges.end(), range); r != end; ++r) {
                    const auto low = static_cast<std::uint32_t>(std::stoul((*r)[1], nullptr, 16));
                    const auto high = static_cast<std::uint32_t>(std::stoul((*r)[2], nullptr, 16));
                    const auto reg = dwarfNumber.find((*r)[3]);
                    ASSERT_NE(reg, dwarfNumber.end()) << (*r)[3];
                    for (const std::uint32_t at : {low, high - 1}) {
                        SCOPED_TRACE("at " + std::to_string(at));
                        const auto found = place(at);
                        ASSERT_TRUE(found) << "not in the scope of its function";
                        EXPECT_EQ(found->second, 1) << "not in a register";
                        EXPECT_EQ(found->first, reg->second);
                    }
                    ++inRegister;
                }
                if (!startHeld) {
                    const auto found = place(start);
                    ASSERT_TRUE(found) << "not in the scope of its function at its start";
                    EXPECT_EQ(found->second, -1) << "has a place at the function's start, where gdb has none";
                    ++nowhere;
                }
            }
        }
        EXPECT_GE(inRegister, 3) << "gdb gave too few ranges in a register to compare";
        EXPECT_GE(nowhere, 1) << "gdb gave no variable without a place at its function's start";
    }
}

// A unit is named as gdb lets a person name it: by its whole name, or by a
// trailing part of its path from a folder boundary on, however the build
// named the units; a name that only ends like one, mid-folder, names none.
TEST_P(FirmwareLoadTest, UnitsAreNamedByATrailingPartOfTheirPath) {
    using qel::test::FirmwareNaming;
    const std::string absolute = (qel::test::firmwareSources() / "motor.c").string();
    const std::string parent = qel::test::firmwareSources().filename().string();
    struct NamingCase {
        FirmwareNaming naming;
        std::vector<std::string> names;  // each names motor.c's unit
        std::vector<std::string> none;   // none names a unit
    };
    const NamingCase cases[] = {
        {FirmwareNaming::Own, {"motor.c"}, {"otor.c", parent + "/motor.c", "/motor.c.x"}},
        {FirmwareNaming::FromParent, {"motor.c", parent + "/motor.c"}, {"otor.c", "ware/motor.c", "motor"}},
        {FirmwareNaming::Absolute, {"motor.c", parent + "/motor.c", absolute}, {"otor.c", "c", absolute + "x"}},
    };
    for (const FirmwareLevel level : {FirmwareLevel::O0, FirmwareLevel::O2}) {
        for (const NamingCase& c : cases) {
            SCOPED_TRACE(std::string(firmwareLevelFlag(level)) + " naming " + std::to_string(static_cast<int>(c.naming)));
            ASSERT_TRUE(load(level, c.naming));
            const auto gdb = askGdb(firmwareProgram(level, c.naming).path, {"info line motor.c:on_fault"});
            ASSERT_TRUE(gdb) << gdb.error;
            const auto expected = gdbLine(gdb.answers[0]);
            ASSERT_TRUE(expected) << gdb.answers[0];
            for (const std::string& name : c.names) {
                SCOPED_TRACE(name);
                std::uint32_t start = 0;
                ASSERT_EQ(LOAD_FuncIn2(name.c_str(), "on_fault", &start), 1) << "ERROR " << errorState().error();
                EXPECT_EQ(start, expected->address) << gdb.answers[0];
                const char* file = nullptr;
                std::uint16_t line = 0;
                ASSERT_EQ(LOAD_GetFUNCinfo(name.c_str(), "on_fault", &file, &line), 1)
                    << "ERROR " << errorState().error();
                EXPECT_EQ(fileName(file) + ":" + std::to_string(line), "motor.c:" + std::to_string(expected->line));
                std::uint32_t address = 0;
                ASSERT_EQ(LOAD_LineToAddr(name.c_str(), expected->line, &address), 1) << "ERROR " << errorState().error();
                EXPECT_EQ(address, expected->address);
                // The unit's own file and functions, as the Source window lists them.
                EXPECT_EQ(fileName(LOAD_GetSRCname2(name.c_str(), 2)), "motor.c");
                std::vector<std::string> listed;
                for (const char* f = LOAD_GetFUNCname(name.c_str(), 2); f != nullptr; f = LOAD_GetFUNCname(nullptr, 3))
                    listed.emplace_back(f);
                EXPECT_NE(std::find(listed.begin(), listed.end(), "pid_update"), listed.end());
            }
            for (const std::string& name : c.none) {
                SCOPED_TRACE(name);
                std::uint32_t start = 0;
                EXPECT_EQ(LOAD_FuncIn2(name.c_str(), "on_fault", &start), 0) << "found at " << start;
                EXPECT_EQ(errorState().error(), 1562u);
                EXPECT_EQ(LOAD_GetSRCname2(name.c_str(), 2), nullptr);
            }
            // A unit named by a part of its path leaves the units' own listing where it was.
            std::vector<std::string> units;
            for (const char* unit = LOAD_GetOBJname(2); unit != nullptr; unit = LOAD_GetOBJname(3)) {
                units.emplace_back(unit);
                std::uint32_t start = 0;
                EXPECT_EQ(LOAD_FuncIn2("motor.c", "on_fault", &start), 1);
            }
            EXPECT_EQ(units.size(), 6u);
        }
    }
}

// The code of each piece of a function, as gdb's disassembly gives it: one
// "Address range 0x105e0 to 0x105f1:" row a piece of a split function, else
// the first instruction's address to the end of the last one.
std::vector<std::pair<std::uint32_t, std::uint32_t>> gdbPieces(const std::string& disassembly) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;
    static const std::regex range(R"re(Address range 0x([0-9a-f]+) to 0x([0-9a-f]+):)re");
    for (std::sregex_iterator m(disassembly.begin(), disassembly.end(), range), end; m != end; ++m)
        pieces.emplace_back(std::stoul((*m)[1], nullptr, 16), std::stoul((*m)[2], nullptr, 16));
    if (!pieces.empty()) return pieces;
    // "   0x000105e0 <+0>:\t83 ec 0c\tsub ..." with /r.
    static const std::regex instruction(R"re(0x([0-9a-f]+) <\+\d+>:\t((?:[0-9a-f]{2} )*[0-9a-f]{2}) *\t)re");
    std::uint32_t first = 0, next = 0;
    for (std::sregex_iterator m(disassembly.begin(), disassembly.end(), instruction), end; m != end; ++m) {
        const auto at = static_cast<std::uint32_t>(std::stoul((*m)[1], nullptr, 16));
        if (next == 0) first = at;
        next = at + static_cast<std::uint32_t>(((*m)[2].length() + 1) / 3);
    }
    if (next != 0) pieces.emplace_back(first, next);
    return pieces;
}

// gcc, left to its default DWARF, gives a function it splits into a hot and
// a cold part by its pieces (a range list): the function is listed once a
// piece, is broken on at the piece gdb enters it by, and an address in its
// cold piece is in it, at gdb's line; where it is one piece, it is listed
// once.
TEST_P(FirmwareLoadTest, AFunctionInPiecesIsFoundInEachOfThemAsGdbFindsIt) {
    int split = 0;
    for (const FirmwareLevel level : {FirmwareLevel::O2, FirmwareLevel::Os}) {
        SCOPED_TRACE(firmwareLevelFlag(level));
        ASSERT_TRUE(load(level, qel::test::FirmwareNaming::Own, qel::test::FirmwareDwarf::GccDefault));
        const auto& program = firmwareProgram(level, qel::test::FirmwareNaming::Own, qel::test::FirmwareDwarf::GccDefault);
        const auto gdb = askGdb(program.path, {"disassemble /r flash_erase", "info address flash_erase"});
        ASSERT_TRUE(gdb) << gdb.error;
        const auto expected = gdbPieces(gdb.answers[0]);
        ASSERT_FALSE(expected.empty()) << gdb.answers[0];
        if (expected.size() > 1) ++split;

        std::vector<std::pair<std::uint32_t, std::uint32_t>> listed;
        const char* name = nullptr;
        std::uint32_t start = 0, last = 0;
        for (int mode = 2; LOAD_GetFuncInfo(&name, &start, &last, mode) == 1; mode = 3)
            if (std::string(name) == "flash_erase") listed.emplace_back(start, last + 1);
        EXPECT_THAT(listed, ::testing::UnorderedElementsAreArray(expected)) << gdb.answers[0];

        ASSERT_EQ(LOAD_FuncIn2(nullptr, "flash_erase", &start), 1) << "ERROR " << errorState().error();
        EXPECT_EQ("Symbol \"flash_erase\" is a function at address 0x" + [&] {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x.", static_cast<unsigned>(start));
            return std::string(hex);
        }(), gdb.answers[1]);

        // Every piece's first and last address, the cold one's above all; a
        // piece starts at a statement's row, whose line is gdb's.
        for (const auto& [low, end] : expected) {
            SCOPED_TRACE(low);
            const auto where = askGdb(program.path, {"info line *" + std::to_string(low)});
            ASSERT_TRUE(where) << where.error;
            const auto line = gdbLine(where.answers[0]);
            ASSERT_TRUE(line) << where.answers[0];
            for (const std::uint32_t at : {low, end - 1}) {
                const char* function = nullptr;
                const char* file = nullptr;
                std::uint16_t number = 0;
                ASSERT_EQ(LOAD_AddrInFunc(at, &function, &file, &number), 1) << "no function holds " << at;
                EXPECT_STREQ(function, "flash_erase") << at;
                if (at == low)
                    EXPECT_EQ(fileName(file) + ":" + std::to_string(number), line->file + ":" + std::to_string(line->line));
                EXPECT_EQ(LOAD_SetAddrScope(at), 1) << "no scope holds " << at;
            }
        }
    }
    EXPECT_EQ(split, 1) << "gcc split flash_erase at -O2 only";
}

INSTANTIATE_TEST_SUITE_P(Databases, FirmwareLoadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OnDemand" : "InMemory");
                         });

}  // namespace
}  // namespace qel::core::loaders
