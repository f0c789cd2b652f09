// The firmware-like program of firmware/ (six units and their shared
// header), built at test time by the system's gcc as a user builds theirs,
// at each optimisation level, and what gdb says about the built file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::test {

enum class FirmwareLevel { O0, O1, O2, Os };
inline constexpr std::array<FirmwareLevel, 4> kFirmwareLevels{FirmwareLevel::O0, FirmwareLevel::O1,
                                                               FirmwareLevel::O2, FirmwareLevel::Os};
// "-O0", "-O1", "-O2", "-Os".
const char* firmwareLevelFlag(FirmwareLevel level);

// How the units are named on the compiler's command line, and so in the
// debugging information: by their own names from their folder ("motor.c"),
// from the folder above ("firmware/motor.c"), or by absolute paths, as
// CMake names them.
enum class FirmwareNaming { Own, FromParent, Absolute };

// Which DWARF the compiler writes: version 2's own forms only, or what gcc
// writes by default beside -gdwarf-2 (range lists for a function it splits,
// entry addresses, views), as a user's build gives.
enum class FirmwareDwarf { Strict, GccDefault };

// The program built once per process, level, naming and DWARF, in a folder removed at exit;
// `error` says what the compiler said when it could not be built (no gcc,
// no 32-bit support), and a test that needs the program fails with it.
struct FirmwareProgram {
    std::filesystem::path path;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};
const FirmwareProgram& firmwareProgram(FirmwareLevel level, FirmwareNaming naming = FirmwareNaming::Own,
                                       FirmwareDwarf dwarf = FirmwareDwarf::Strict);

// The folder of the program's C files.
std::filesystem::path firmwareSources();

// One gdb run in batch mode on the file (no target), one answer per
// command: what the command printed, without gdb's "$n = ". `error` says why
// gdb gave no answers (missing, refused the file); a test fails with it.
struct GdbAnswers {
    std::vector<std::string> answers;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};
GdbAnswers askGdb(const std::filesystem::path& program, const std::vector<std::string>& commands);

// The addresses gdb gives for the locations of a breakpoint on the function
// (one per piece of code the function has), in gdb's order; `error` says
// why there are none.
struct GdbLocations {
    std::vector<std::uint32_t> addresses;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};
GdbLocations gdbFunctionLocations(const std::filesystem::path& program, const std::string& function);

// The addresses of the statement rows of the file's line table, in order
// and each once, as objdump decodes them; `error` says why there are none.
struct StatementRows {
    std::vector<std::uint32_t> addresses;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};
StatementRows statementRows(const std::filesystem::path& program);

}  // namespace qel::test
