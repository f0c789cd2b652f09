// A generated C program whose units all include one common header, as real
// programs do: 60 structures of 13 members (bit fields, arrays, pointers to
// other structures, enumeration and typedef members), 20 enumerations and a
// typedef per structure; each unit defines 40 external variables of those
// types and functions with locals. Built with gcc -m32 -gdwarf-2 into one
// ELF/DWARF file, so every unit's debugging information repeats the header's
// types. A second shape defines the same variables beside more functions
// with loops.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qel::bench {

inline constexpr int kSharedStructures = 60;
inline constexpr int kSharedMembers = 13;
inline constexpr int kSharedEnumerations = 20;
inline constexpr int kSharedVariablesPerUnit = 40;
inline constexpr int kSharedFunctionsPerUnit = 12;
inline constexpr int kLoopsFunctionsPerUnit = 30;

// The program of `units` units in dir, built there unless it already is;
// nothing when gcc cannot build it.
std::optional<std::filesystem::path> sharedHeaderProgram(const std::filesystem::path& dir, int units);

// The name of a function in the middle of the program, which has a local
// named "local".
std::string sharedHeaderMiddleFunction(int units);

// A program of `units` units that include the same header, each defining 40
// external variables of its structures and 30 functions with locals, arrays
// and loops, its debugging information keeping only the types a unit uses and
// every unit's strings apart (-fno-merge-debug-strings); built in dir unless it
// already is, nothing when gcc cannot build it.
std::optional<std::filesystem::path> sharedHeaderLoopsProgram(const std::filesystem::path& dir, int units);

// sharedHeaderMiddleFunction's counterpart in that program.
std::string sharedHeaderLoopsMiddleFunction(int units);

}  // namespace qel::bench
