// Loads a generated 300-unit program through LOAD_File as symbols only (kind 5:
// symbols and debugging information, no image) and times GDB reading all of
// the same file's debugging information, each in a child process so that both
// peak memories are their own.
// Run by hand: elf_dwarf_load_bench [work folder].
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/env.h"
#include "core/api/load.h"
#include "core/target/error_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUnits = 300;
constexpr int kFunctionsPerUnit = 200;

constexpr std::int32_t kSymbolsOnly = 5;
constexpr std::int32_t kFileTypeElfDwarf2 = 3;
// A tool chain whose image is taken section by section.
constexpr std::int32_t kSectionsCrossType = 10;

void writeUnit(const fs::path& file, int unit) {
    std::ofstream out(file);
    out << "struct rec" << unit << " { int a; short b[4]; struct { char c; unsigned d : 3; } in; };\n";
    out << "typedef struct rec" << unit << " rec" << unit << "_t;\n";
    out << "enum e" << unit << " { A" << unit << " = -1, B" << unit << " = 200 };\n";
    out << "static rec" << unit << "_t table" << unit << "[8];\n";
    for (int f = 0; f < kFunctionsPerUnit; ++f) {
        out << "int f" << unit << "_" << f << "(int x, rec" << unit << "_t* r) {\n"
            << "  static int calls; int local = x * " << f << ";\n"
            << "  for (int i = 0; i < 3; i++) { long t = local + i; local += (int)t + r->b[i]; }\n"
            << "  calls++; table" << unit << "[x & 7].a = local; return local + calls;\n}\n";
    }
}

struct Measured {
    double seconds = 0;
    long peakKb = 0;
    int status = 0;
};

template <typename Body>
Measured inChild(Body body) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKb = usage.ru_maxrss;
    m.status = status;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qelvar_elf_bench";
    fs::create_directories(dir);
    const fs::path program = dir / "program.elf";
    if (!fs::exists(program)) {
        std::string sources;
        for (int u = 0; u < kUnits; ++u) {
            const fs::path file = dir / ("unit" + std::to_string(u) + ".c");
            writeUnit(file, u);
            sources += " '" + file.string() + "'";
        }
        std::ofstream(dir / "start.c") << "void _start(void) { for (;;) {} }\n";
        const std::string command = "cd '" + dir.string() +
                                    "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static "
                                    "-Wl,-Ttext=0x10000 -Wl,--build-id=none start.c" +
                                    sources + " -o '" + program.string() + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not build the program\n");
            return 1;
        }
    }

    // The load remembers its file in the settings: keep that out of the user's.
    const std::string settings = (dir / "qelvar.ini").string();
    const Measured ours = inChild([&] {
        ENV_SetInitFile(settings.c_str());
        if (LOAD_Init() != 1 || LOAD_File(program.c_str(), "", kSymbolsOnly, kFileTypeElfDwarf2,
                                          kSectionsCrossType, nullptr, 0, "", "Qelvar") != 1) {
            std::fprintf(stderr, "load failed: %u\n", qel::core::errorState().error());
            return 1;
        }
        return 0;
    });
    const Measured gdb = inChild([&] {
        execlp("gdb", "gdb", "-batch", "-nx", "-readnow", program.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
    std::printf("program: %s (%ju bytes)\n", program.c_str(), static_cast<std::uintmax_t>(fs::file_size(program)));
    std::printf("qelvar LOAD_File kind 5:  %.3f s, peak %ld KB%s\n", ours.seconds, ours.peakKb,
                ours.status == 0 ? "" : " (failed)");
    std::printf("gdb -batch -nx -readnow:  %.3f s, peak %ld KB%s\n", gdb.seconds, gdb.peakKb,
                gdb.status == 0 ? "" : " (failed)");
    return ours.status == 0 ? 0 : 1;
}
