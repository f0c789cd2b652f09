// Programs built at test time by the system compiler from the sources in
// fixtures/, and what the system's binary tools say about them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

// The fixture program (main.c + other.c) built once per test run; nothing
// when no 32-bit compiler is available.
std::optional<std::filesystem::path> fixtureProgram();
// classes.cpp built by the system's C++ compiler; nothing without one.
std::optional<std::filesystem::path> classFixtureProgram();

// The shared-header fixture (fixtures/shared/unit_*.c, each including
// common.h): units a and b, or a, b and c, whose header has one member more
// in its struct node; nothing without a 32-bit compiler. `moved` takes units
// b and c from fixtures/moved/ (the header's types laid out alike in both
// but at other places, some of their names in .debug_str) and keeps every
// unit's strings apart (-fno-merge-debug-strings).
std::optional<std::filesystem::path> sharedHeaderFixture(int units, bool moved = false);

// A program of the units named (sources in fixtures/moved/), their strings
// kept apart as `moved` keeps them; nothing without a 32-bit compiler.
std::optional<std::filesystem::path> movedFixture(const std::string& name, const std::vector<std::string>& units);

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);
// Standard output of a command, or nothing when it fails.
std::optional<std::string> runCommand(const std::string& command);

struct ToolSymbol {
    std::string name;
    std::uint32_t value = 0;
    std::uint32_t size = 0;
    std::string type;     // NOTYPE, OBJECT, FUNC, ...
    std::string binding;  // LOCAL, GLOBAL, ...
    std::string section;  // index or ABS/UND
};
std::vector<ToolSymbol> toolSymbols(const std::filesystem::path& elf);

struct ToolSection {
    std::string name;
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::string flags;  // as readelf prints them (W, A, X, ...)
};
std::vector<ToolSection> toolSections(const std::filesystem::path& elf);

struct ToolLine {
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t address = 0;
};
// The statement rows of the decoded line table.
std::vector<ToolLine> toolLines(const std::filesystem::path& elf);

}  // namespace qel::test
