/*
 * Writes C sources to a folder, links them into a 32-bit ELF program with gcc, and hands such a
 * program to the core through its LOAD_File entry point. The path returned by the build is what
 * the loader takes, and an empty one means that the build failed, so callers check it before
 * loading.
 */
#include "program_fixture.h"

#include "core/api/load.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

namespace qel::host::test {

namespace {
constexpr std::int32_t kSectionsCrossType = 10;
constexpr std::int32_t kSymbolsOnly = 5;
constexpr std::int32_t kElfDwarf2 = 3;
}  // namespace

std::string buildProgram(const std::filesystem::path& folder,
                         const std::vector<std::pair<std::string, std::string>>& files, const std::string& level) {
    std::string sources;
    for (const auto& [name, text] : files) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // gcc reads it.
        std::ofstream(folder / name) << text;
        if (name.ends_with(".c")) sources += " '" + name + "'";
    }
    const std::string command = "cd '" + folder.string() +
                                "' && gcc -m32 " + level + " -gdwarf-2 -gstrict-dwarf -nostdlib -static "
                                "-Wl,-Ttext=0x10000 -Wl,--build-id=none -Wl,-e,main" +
                                sources + " -o prog.elf 2>/dev/null";
    return std::system(command.c_str()) == 0 ? (folder / "prog.elf").string() : std::string();
}

bool loadProgram(void* core, const std::string& elf) {
    // A core without this symbol yields null, which the return below turns into false.
    const auto loadFile = reinterpret_cast<decltype(&LOAD_File)>(dlsym(core, "LOAD_File"));
    return loadFile && loadFile(elf.c_str(), "", kSymbolsOnly, kElfDwarf2, kSectionsCrossType,
                                nullptr, 0, "", "Qelvar") == 1;
}

}  // namespace qel::host::test
