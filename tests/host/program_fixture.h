// Programs for the host's lists, compiled at test time by the system's own
// compiler (gcc -m32, DWARF 2) and loaded into the real core.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qel::host::test {

// Writes the files into the folder and links them into prog.elf, built at
// the optimisation level given ("-O0", "-O2", ...); the path, or empty when
// gcc -m32 cannot build here.
std::string buildProgram(const std::filesystem::path& folder,
                         const std::vector<std::pair<std::string, std::string>>& files,
                         const std::string& level = "-O0");
// Loads the program's symbols and debugging information (no download).
bool loadProgram(void* core, const std::string& elf);

}  // namespace qel::host::test
