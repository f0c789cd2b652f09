// The generated C program the benchmarks load (300 units unless asked for
// another count): each unit a
// structure with an array, a nested anonymous structure and a bit field, an
// enumeration, a file-static table of 8 records and 200 functions, built
// with gcc -m32 into one ELF/DWARF file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qel::bench {

inline constexpr int kUnits = 300;
inline constexpr int kFunctionsPerUnit = 200;
inline constexpr int kTableRecords = 8;

// The program of `units` units in dir, built there unless it already is;
// nothing when gcc cannot build it.
std::optional<std::filesystem::path> generatedProgram(const std::filesystem::path& dir, int units = kUnits);

// The program dir/program.elf of `units` units that writeUnit writes (unit u
// to dir/unit<u>.c) and a start-up unit, built by gcc -m32 -gdwarf-2 with
// the extra flags unless it already is; nothing when gcc cannot build it.
std::optional<std::filesystem::path> buildUnits(const std::filesystem::path& dir, int units,
                                                const std::function<void(const std::filesystem::path&, int)>& writeUnit,
                                                const std::string& extraFlags);

}  // namespace qel::bench
