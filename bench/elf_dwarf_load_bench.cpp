// Loads a generated 300-unit program through LOAD_File as symbols only (kind 5:
// symbols and debugging information, no image), into the in-memory and into
// the on-demand database, and times GDB on the same file, both reading all of
// its debugging information and with its lazy start; each in a child process
// so that every peak memory is its own. The on-demand child also times the
// first query (the current scope in a middle unit, then a local by name),
// cold and warm.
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

#include "bench/generated_program.h"
#include "core/api/cppdb.h"
#include "core/api/env.h"
#include "core/api/load.h"
#include "core/cppdb/cppdb_on_demand.h"
#include "core/target/error_state.h"

namespace fs = std::filesystem;

namespace {

using qel::bench::kFunctionsPerUnit;
using qel::bench::kUnits;

constexpr std::int32_t kSymbolsOnly = 5;
constexpr std::int32_t kFileTypeElfDwarf2 = 3;
// A tool chain whose image is taken section by section.
constexpr std::int32_t kSectionsCrossType = 10;

struct Measured {
    double seconds = 0;
    long peakKb = 0;
    int status = 0;
    std::string report;  // what the child wrote
};

// body gets a descriptor to write its own figures to.
template <typename Body>
Measured inChild(Body body) {
    int channel[2];
    if (pipe(channel) != 0) return {0, 0, -1, {}};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        _exit(body(channel[1]));
    }
    close(channel[1]);
    Measured m;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) m.report.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKb = usage.ru_maxrss;
    m.status = status;
    return m;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The current scope in a function of a middle unit, then one of its locals.
double firstQuery(std::uint32_t address) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = RefDebugInfo::SetCurrentScope(address) && RefDebugInfo::Name2Vari("local");
    return ok ? secondsSince(start) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qelvar_elf_bench";
    fs::create_directories(dir);
    const auto built = qel::bench::generatedProgram(dir);
    if (!built) {
        std::fprintf(stderr, "could not build the program\n");
        return 1;
    }
    const fs::path& program = *built;

    // The load remembers its file in the settings: keep that out of the user's.
    const std::string settings = (dir / "qelvar.ini").string();
    const auto loadInto = [&](int onDemand, int out) {
        ENV_SetInitFile(settings.c_str());
        if (LOAD_Init() != 1 || LOAD_File(program.c_str(), "", kSymbolsOnly, kFileTypeElfDwarf2,
                                          kSectionsCrossType, nullptr, onDemand,
                                          dir.c_str(), "Qelvar") != 1) {
            std::fprintf(stderr, "load failed: %u %s\n", qel::core::errorState().error(),
                         qel::core::errorState().text(0));
            return 1;
        }
        std::uint32_t address = 0;
        const std::string middle = "f" + std::to_string(kUnits / 2) + "_" + std::to_string(kFunctionsPerUnit / 2);
        if (LOAD_SymToVal(0, middle.c_str(), &address) != 1) return 2;
        const double cold = firstQuery(address + 8);
        const double warm = firstQuery(address + 8);
        const auto* db = dynamic_cast<CCppDBOnDemand*>(GetCppDB());
        const std::string report =
            "first query cold " + std::to_string(cold * 1e6) + " us, warm " +
            std::to_string(warm * 1e6) + " us" +
            (db ? ", unit files " + std::to_string(db->store().fileBytes()) + " bytes" : std::string());
        if (write(out, report.data(), report.size()) < 0) return 3;
        LOAD_Inval();
        return 0;
    };
    const Measured inMemory = inChild([&](int out) { return loadInto(0, out); });
    const Measured onDemand = inChild([&](int out) { return loadInto(1, out); });
    const auto runGdb = [&](bool readNow) {
        return inChild([&](int) {
            if (readNow)
                execlp("gdb", "gdb", "-batch", "-nx", "-readnow", program.c_str(), static_cast<char*>(nullptr));
            else
                execlp("gdb", "gdb", "-batch", "-nx", program.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
    };
    const Measured gdbAll = runGdb(true);
    const Measured gdbLazy = runGdb(false);
    std::printf("program: %s (%ju bytes)\n", program.c_str(), static_cast<std::uintmax_t>(fs::file_size(program)));
    std::printf("load average: %s", [] {
        std::ifstream in("/proc/loadavg");
        std::string line;
        std::getline(in, line);
        return line + "\n";
    }().c_str());
    const auto line = [](const char* what, const Measured& m) {
        std::printf("%-32s %.3f s, peak %ld KB%s%s%s\n", what, m.seconds, m.peakKb,
                    m.status == 0 ? "" : " (failed)", m.report.empty() ? "" : "; ", m.report.c_str());
    };
    line("qelvar kind 5, in memory:", inMemory);
    line("qelvar kind 5, on demand:", onDemand);
    line("gdb -batch -nx -readnow:", gdbAll);
    line("gdb -batch -nx (lazy):", gdbLazy);
    if (inMemory.peakKb > 0)
        std::printf("on-demand peak / in-memory peak: %.2f (goal at most 0.25)\n",
                    static_cast<double>(onDemand.peakKb) / static_cast<double>(inMemory.peakKb));
    if (gdbLazy.peakKb > 0)
        std::printf("on-demand peak / gdb lazy peak: %.2f (goal below 1); load time / gdb lazy: %.2f (goal at most 1)\n",
                    static_cast<double>(onDemand.peakKb) / static_cast<double>(gdbLazy.peakKb),
                    onDemand.seconds / gdbLazy.seconds);
    return inMemory.status == 0 && onDemand.status == 0 ? 0 : 1;
}
