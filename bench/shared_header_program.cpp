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

// The header and the unit's external variables of its structures.
void writeVariables(std::ostream& out, int unit) {
    out << "#include \"common.h\"\n";
    for (int v = 0; v < kSharedVariablesPerUnit; ++v)
        out << "node" << (unit + v) % kSharedStructures << "_t g" << unit << "_" << v << ";\n";
}

// Begins function f of the unit, which takes a pointer to one of the
// structures: returns that structure's number.
int structureOf(std::ostream& out, int unit, int f) {
    const int s = (unit + f) % kSharedStructures;
    out << "int f" << unit << "_" << f << "(node" << s << "_t *p, int x) {\n";
    return s;
}

void writeSharedHeaderUnit(const fs::path& file, int unit) {
    std::ofstream out(file);
    writeVariables(out, unit);
    for (int f = 0; f < kSharedFunctionsPerUnit; ++f) {
        const int s = structureOf(out, unit, f);
        out << "  int local = x * " << f << "; node" << s << "_t copy = *p;\n"
            << "  for (int i = 0; i < 3; i++) { local += copy.tag[i] + (int)copy.level; }\n"
            << "  g" << unit << "_0.id = local; return local + copy.id;\n}\n";
    }
}

// Globals of the header's structures and functions with locals, arrays and
// loops, as a program of many small modules is written.
void writeLoopsUnit(const fs::path& file, int unit) {
    std::ofstream out(file);
    writeVariables(out, unit);
    for (int f = 0; f < kLoopsFunctionsPerUnit; ++f) {
        structureOf(out, unit, f);
        out << "  int local = x * " << f << "; int sums[6]; char text[12]; unsigned short steps = 0;\n"
            << "  for (int i = 0; i < 6; i++) { sums[i] = p->tag[i] + i; text[i] = (char)sums[i]; }\n"
            << "  for (int i = 0; i < 3; i++) { long t = local + sums[i]; local += (int)t + p->bytes[i]; steps++; }\n"
            << "  while (steps < 8) { double r = p->ratio * steps; local += (int)r; steps += 2; }\n"
            << "  g" << unit << "_" << f % kSharedVariablesPerUnit << ".id = local + text[1];\n"
            << "  return local + p->id;\n}\n";
    }
}

// The header in dir and the units writeUnit writes, built with the flags.
std::optional<fs::path> headerProgram(const fs::path& dir, int units,
                                      void (*writeUnit)(const fs::path&, int), const char* flags) {
    fs::create_directories(dir);
    writeHeader(dir / "common.h");
    return buildUnits(dir, units, writeUnit, flags);
}

std::string middleFunction(int units, int functions) {
    return "f" + std::to_string(units / 2) + "_" + std::to_string(functions / 2);
}

}  // namespace

std::string sharedHeaderMiddleFunction(int units) { return middleFunction(units, kSharedFunctionsPerUnit); }

std::optional<fs::path> sharedHeaderProgram(const fs::path& dir, int units) {
    // Every unit keeps the whole header's types, used or not, as a program
    // whose units use most of their header does.
    return headerProgram(dir, units, writeSharedHeaderUnit, "-fno-eliminate-unused-debug-types");
}

std::string sharedHeaderLoopsMiddleFunction(int units) { return middleFunction(units, kLoopsFunctionsPerUnit); }

std::optional<fs::path> sharedHeaderLoopsProgram(const fs::path& dir, int units) {
    // Each unit keeps only the header's types it uses, and its own copy of
    // every string, as a compiler told not to merge them leaves them.
    return headerProgram(dir, units, writeLoopsUnit, "-fno-merge-debug-strings");
}

}  // namespace qel::bench
