/*
 * Writes C source files for a program of a requested number of units and has gcc compile and link
 * them into one 32-bit ELF file with DWARF 2 debugging information. generatedProgram passes its
 * unit writer to buildUnits, which calls it once per unit, adds a start-up source and runs a
 * single shell command over all the files. A program already present in the folder is returned as
 * it is, so only the first request for a folder pays for the build.
 */
#include "bench/generated_program.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace qel::bench {

namespace {

// The unit number goes into every file-level name because the functions have external linkage: two
// units that both defined f_0 would not link. The mask in x & 7 keeps the index inside the 8
// records, so it has to change together with kTableRecords.
void writeRecordTableUnit(const fs::path& file, int unit) {
    std::ofstream out(file);
    out << "struct rec" << unit << " { int a; short b[4]; struct { char c; unsigned d : 3; } in; };\n";
    out << "typedef struct rec" << unit << " rec" << unit << "_t;\n";
    out << "enum e" << unit << " { A" << unit << " = -1, B" << unit << " = 200 };\n";
    out << "static rec" << unit << "_t table" << unit << "[" << kTableRecords << "];\n";
    for (int f = 0; f < kFunctionsPerUnit; ++f) {
        out << "int f" << unit << "_" << f << "(int x, rec" << unit << "_t* r) {\n"
            << "  static int calls; int local = x * " << f << ";\n"
            << "  for (int i = 0; i < 3; i++) { long t = local + i; local += (int)t + r->b[i]; }\n"
            << "  calls++; table" << unit << "[x & 7].a = local; return local + calls;\n}\n";
    }
}

}  // namespace

std::optional<fs::path> generatedProgram(const fs::path& dir, int units) {
    return buildUnits(dir, units, writeRecordTableUnit, "");
}

std::optional<fs::path> buildUnits(const fs::path& dir, int units,
                                   const std::function<void(const fs::path&, int)>& writeUnit,
                                   const std::string& extraFlags) {
    fs::create_directories(dir);
    const fs::path program = dir / "program.elf";
    // Only the file's existence is checked, not the unit count, writer or flags, so each
    // combination needs a folder of its own.
    if (fs::exists(program)) return program;
    std::string sources;
    for (int u = 0; u < units; ++u) {
        const fs::path file = dir / ("unit" + std::to_string(u) + ".c");
        writeUnit(file, u);
        sources += " '" + file.string() + "'";
    }
    // -nostdlib leaves out the C start-up code, so the entry point is defined here; it loops
    // because it has no caller to return to. The temporary stream closes at the end of the
    // statement, before gcc reads the file.
    std::ofstream(dir / "start.c") << "void _start(void) { for (;;) {} }\n";
    const std::string command = "cd '" + dir.string() + "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf " + extraFlags +
                                " -nostdlib -static -Wl,-Ttext=0x10000 -Wl,--build-id=none start.c" + sources +
                                " -o '" + (dir / "program.partial").string() + "'";
    // Built under another name first, so that an interrupted build is not
    // taken for the program next time.
    if (std::system(command.c_str()) != 0) return std::nullopt;
    fs::rename(dir / "program.partial", program);
    return program;
}

}  // namespace qel::bench
