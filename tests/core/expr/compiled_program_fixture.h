// Programs built at test time from fixtures/ with the ELF tests' flags, and
// what gdb prints for expressions over their static data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

// The load's file format and cross-tool codes for the compiled programs.
inline constexpr std::int32_t kElfFile = 3, kCrossTools = 10;

// shapes.c and other.c (gcc -m32), or classes.cpp (g++ -m32); nothing when
// the compiler cannot build 32-bit programs here.
std::optional<std::filesystem::path> shapesProgram();
std::optional<std::filesystem::path> classesProgram();
// units_main.c and units_channels.c (gcc -m32): two units sharing units.h.
std::optional<std::filesystem::path> unitsProgram();

// What gdb prints for each expression on the program file, as a number;
// nothing for an expression gdb cannot print, and all nothing without gdb.
std::vector<std::optional<std::int64_t>> gdbValues(const std::filesystem::path& program,
                                                   const std::vector<std::string>& expressions);

// gdb's number as the evaluator's 32-bit word holds it.
inline std::uint32_t low32(std::int64_t v) { return static_cast<std::uint32_t>(v); }

}  // namespace qel::test
