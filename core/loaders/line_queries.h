// Source lines and files as the LOAD_ exports see them. Every failure sets
// the current error; texts handed out belong to the line tables.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::core::loaders {

struct SourceLine {
    const char* file = nullptr;
    std::uint32_t line = 0;
};

namespace line_queries {

// Only an address where a line starts.
std::optional<SourceLine> addrToLine(std::uint32_t address);
// Else the first line at or after the address, up to its function's end.
std::optional<SourceLine> addrToLineForward(std::uint32_t address);
// Else the nearest line at or before the address, down to its function's start.
std::optional<SourceLine> nearAddrToLine(std::uint32_t address);
// The line number is taken as 16 bits.
std::optional<std::uint32_t> lineToAddr(const char* file, std::uint32_t line);
std::optional<std::uint32_t> nearLineToAddr(const char* file, std::uint32_t line);
bool hasSourceInfo();
const char* currentSource();
const char* sourceName(std::int32_t mode);
const char* unitSourceName(const char* unit, std::int32_t mode);
const char* fullPath(const char* file);
bool isValidFullPath(const char* file, const char* path);
bool setSearchPath(const char* paths);
const char* searchPath();

}  // namespace line_queries
}  // namespace qel::core::loaders
