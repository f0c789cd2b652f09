// A generated C program whose units all include one common header, as real
// programs do: 60 structures of 13 members (bit fields, arrays, pointers to
// other structures, enumeration and typedef members), 20 enumerations and a
// typedef per structure; each unit defines 40 external variables of those
// types and functions with locals. Built with gcc -m32 -gdwarf-2 into one
// ELF/DWARF file, so every unit's debugging information repeats the header's
// types.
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

// The program of `units` units in dir, built there unless it already is;
// nothing when gcc cannot build it.
std::optional<std::filesystem::path> sharedHeaderProgram(const std::filesystem::path& dir, int units);

// The name of a function in the middle of the program, which has a local
// named "local".
std::string sharedHeaderMiddleFunction(int units);

}  // namespace qel::bench
