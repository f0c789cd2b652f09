#include "bench/shared_header_program.h"

#include "bench/generated_program.h"

#include <fstream>

namespace fs = std::filesystem;

namespace qel::bench {

namespace {

void writeHeader(const fs::path& file) {
    std::ofstream out(file);
    out << "#ifndef COMMON_H\n#define COMMON_H\n";
    for (int e = 0; e < kSharedEnumerations; ++e) {
        out << "enum mode" << e << " {";
        for (int k = 0; k < 8; ++k) out << (k ? ", " : " ") << "MODE" << e << "_" << k << " = " << (k * 3 - 4);
        out << " };\n";
    }
    for (int s = 0; s < kSharedStructures; ++s) out << "struct node" << s << ";\n";
    for (int s = 0; s < kSharedStructures; ++s) {
        const int other = (s * 7 + 3) % kSharedStructures;
        out << "struct node" << s << " {\n"
            << "  int id;\n  unsigned short flags;\n  char tag[8];\n"
            << "  unsigned ready : 1;\n  unsigned level : 5;\n  signed delta : 6;\n"
            << "  struct node" << s << " *next;\n  struct node" << other << " *peer;\n"
            << "  enum mode" << (s % kSharedEnumerations) << " mode;\n"
            << "  long total;\n  double ratio;\n  const char *name;\n  unsigned char bytes[4];\n};\n"
            << "typedef struct node" << s << " node" << s << "_t;\n";
    }
    out << "#endif\n";
}

void writeSharedHeaderUnit(const fs::path& file, int unit) {
    std::ofstream out(file);
    out << "#include \"common.h\"\n";
    for (int v = 0; v < kSharedVariablesPerUnit; ++v)
        out << "node" << (unit + v) % kSharedStructures << "_t g" << unit << "_" << v << ";\n";
    for (int f = 0; f < kSharedFunctionsPerUnit; ++f) {
        const int s = (unit + f) % kSharedStructures;
        out << "int f" << unit << "_" << f << "(node" << s << "_t *p, int x) {\n"
            << "  int local = x * " << f << "; node" << s << "_t copy = *p;\n"
            << "  for (int i = 0; i < 3; i++) { local += copy.tag[i] + (int)copy.level; }\n"
            << "  g" << unit << "_0.id = local; return local + copy.id;\n}\n";
    }
}

}  // namespace

std::string sharedHeaderMiddleFunction(int units) {
    return "f" + std::to_string(units / 2) + "_" + std::to_string(kSharedFunctionsPerUnit / 2);
}

std::optional<fs::path> sharedHeaderProgram(const fs::path& dir, int units) {
    fs::create_directories(dir);
    writeHeader(dir / "common.h");
    // Every unit keeps the whole header's types, used or not, as a program
    // whose units use most of their header does.
    return buildUnits(dir, units, writeSharedHeaderUnit, "-fno-eliminate-unused-debug-types");
}

}  // namespace qel::bench
