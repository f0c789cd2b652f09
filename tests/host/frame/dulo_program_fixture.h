// A program as gcc -m32 links it for the frame's downloads: the globals
// `counter` and `table` give the debugging information, the top-level asm
// block the Dulo code, alone in .text so that dulo_main starts it at
// 0x10000 and dulo_sub lies at 0x10030.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qel::host::test {

inline constexpr std::uint32_t kDuloMain = 0x10000;
inline constexpr std::uint32_t kDuloSub = 0x10030;

// Builds the program in `folder` as "prog.elf", the C text moreC after
// its own; none when gcc -m32 cannot.
std::optional<std::filesystem::path> buildDuloProgram(const std::filesystem::path& folder,
                                                      const std::string& moreC = "");

}  // namespace qel::host::test
