// Loads generated programs of 150, 300 and 600 units through LOAD_File as
// symbols only (kind 5: symbols and debugging information, no image) into the
// in-memory database, each load in its own child process so that every peak
// memory is its own, alternating with `gdb -batch -nx -readnow` on the same
// file, several rounds; prints per size the median wall time and peak memory
// of both, the two ratios and the time the release of the loaded program
// takes. One on-demand load and one lazy GDB start per size follow, with the
// first query (the current scope in a middle unit, then a local by name) timed
// cold and warm.
// With --shared-header the programs are made of units that all include one
// header of structures, enumerations and typedefs (repeated types in every
// unit); --no-sharing reads them without sharing repeated types, for
// comparison. The on-demand load runs in every round too.
// Run by hand: elf_dwarf_load_bench [--sizes 150,300,600] [--rounds N] [--once | --once-on-demand]
//              [--shared-header] [--no-sharing] [work folder].
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <sstream>
#include <vector>

#include "bench/generated_program.h"
#include "bench/shared_header_program.h"
#include "core/api/cppdb.h"
#include "core/api/env.h"
#include "core/api/load.h"
#include "core/cppdb/cppdb_on_demand.h"
#include "core/loaders/dwarf2/dwarf2_type_sharing.h"
#include "core/target/error_state.h"

namespace fs = std::filesystem;

namespace {

using qel::bench::kFunctionsPerUnit;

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

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The figure after "key " in a child's report, or -1.
double reported(const std::string& report, const std::string& key) {
    const auto at = report.find(key + " ");
    return at == std::string::npos ? -1 : std::atof(report.c_str() + at + key.size() + 1);
}

// The "Vm..."/"Rss..." figure of this process's status in KiB, or -1.
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key)) return std::atol(line.c_str() + std::strlen(key) + 1);
    return -1;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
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

struct Options {
    std::vector<int> sizes{150, 300, 600};
    int rounds = 5;
    bool once = false;  // one load in this process, for a profiler
    bool onDemandOnce = false;  // that load into the on-demand database
    bool sharedHeader = false;
    bool noSharing = false;
    fs::path dir = fs::temp_directory_path() / "qelvar_elf_bench";
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--sizes" || arg == "--rounds") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--rounds") {
                options.rounds = std::max(1, std::atoi(value.c_str()));
                continue;
            }
            options.sizes.clear();
            std::stringstream list(value);
            for (std::string item; std::getline(list, item, ',');)
                if (const int units = std::atoi(item.c_str()); units > 0) options.sizes.push_back(units);
            if (options.sizes.empty()) return false;
        } else if (arg == "--once") {
            options.once = true;
        } else if (arg == "--once-on-demand") {
            options.once = options.onDemandOnce = true;
        } else if (arg == "--shared-header") {
            options.sharedHeader = true;
        } else if (arg == "--no-sharing") {
            options.noSharing = true;
        } else if (!arg.starts_with("--")) {
            options.dir = arg;
        } else {
            return false;
        }
    }
    return true;
}

// One size: rounds of the debugger and GDB alternating, then the on-demand
// database and GDB's lazy start once. Returns false when a load failed.
bool benchSize(const Options& options, int units) {
    const fs::path dir = options.dir / ((options.sharedHeader ? "shared" : "units") + std::to_string(units));
    const auto built = options.sharedHeader ? qel::bench::sharedHeaderProgram(dir, units)
                                            : qel::bench::generatedProgram(dir, units);
    if (!built) {
        std::fprintf(stderr, "could not build the %d-unit program\n", units);
        return false;
    }
    const fs::path program = *built;
    // The load remembers its file in the settings: keep that out of the user's.
    const std::string settings = (dir / "qelvar.ini").string();
    const auto loadInto = [&](int onDemand, int out) {
        const long startKb = statusKb("VmRSS");
        ENV_SetInitFile(settings.c_str());
        qel::core::loaders::setDwarf2TypeSharing(!options.noSharing);
        const auto start = std::chrono::steady_clock::now();
        if (LOAD_Init() != 1 || LOAD_File(program.c_str(), "", kSymbolsOnly, kFileTypeElfDwarf2,
                                          kSectionsCrossType, nullptr, onDemand,
                                          dir.c_str(), "Qelvar") != 1) {
            std::fprintf(stderr, "load failed: %u %s\n", qel::core::errorState().error(),
                         qel::core::errorState().text(0));
            return 1;
        }
        const double load = secondsSince(start);
        std::uint32_t address = 0;
        const std::string middle = options.sharedHeader
                                       ? qel::bench::sharedHeaderMiddleFunction(units)
                                       : "f" + std::to_string(units / 2) + "_" + std::to_string(kFunctionsPerUnit / 2);
        if (LOAD_SymToVal(0, middle.c_str(), &address) != 1) return 2;
        const double cold = firstQuery(address + 8);
        const double warm = firstQuery(address + 8);
        const auto* db = dynamic_cast<CCppDBOnDemand*>(GetCppDB());
        const std::string files = db ? ", unit files " + std::to_string(db->store().fileBytes()) + " bytes" : "";
        const std::string memory = "; rss at start " + std::to_string(startKb) + " KiB, loaded anon " +
                                   std::to_string(statusKb("RssAnon")) + " file " + std::to_string(statusKb("RssFile")) +
                                   " KiB, peak " + std::to_string(statusKb("VmHWM")) + " KiB";
        const auto released = std::chrono::steady_clock::now();
        LOAD_Inval();
        const std::string report = "load " + std::to_string(load) + " s, release " +
                                   std::to_string(secondsSince(released)) + " s; first query cold " +
                                   std::to_string(cold * 1e6) + " us, warm " + std::to_string(warm * 1e6) +
                                   " us" + files + memory;
        return write(out, report.data(), report.size()) < 0 ? 3 : 0;
    };
    const auto runGdb = [&](bool readNow) {
        return inChild([&](int) {
            if (readNow)
                execlp("gdb", "gdb", "-batch", "-nx", "-readnow", program.c_str(), static_cast<char*>(nullptr));
            else
                execlp("gdb", "gdb", "-batch", "-nx", program.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
    };

    if (options.once) {
        const int status = loadInto(options.onDemandOnce ? 1 : 0, STDOUT_FILENO);
        std::printf("\n");
        return status == 0;
    }
    std::vector<double> ourTime, ourPeak, gdbTime, gdbPeak, release, ratioTime, ratioPeak, demandTime, demandPeak,
        demandRatioTime, demandRatioPeak;
    bool ok = true;
    Measured onDemand;
    for (int round = 0; round < options.rounds; ++round) {
        // Alternate which goes first so that neither always meets a warmer machine.
        Measured ours, gdb;
        if (round % 2 == 0) {
            ours = inChild([&](int out) { return loadInto(0, out); });
            gdb = runGdb(true);
            onDemand = inChild([&](int out) { return loadInto(1, out); });
        } else {
            onDemand = inChild([&](int out) { return loadInto(1, out); });
            gdb = runGdb(true);
            ours = inChild([&](int out) { return loadInto(0, out); });
        }
        ok = ok && ours.status == 0 && onDemand.status == 0;
        demandTime.push_back(onDemand.seconds);
        demandPeak.push_back(double(onDemand.peakKb));
        demandRatioTime.push_back(onDemand.seconds / std::max(1e-9, ours.seconds));
        demandRatioPeak.push_back(double(onDemand.peakKb) / double(std::max(1L, ours.peakKb)));
        ourTime.push_back(ours.seconds);
        ourPeak.push_back(double(ours.peakKb));
        gdbTime.push_back(gdb.seconds);
        gdbPeak.push_back(double(gdb.peakKb));
        release.push_back(reported(ours.report, "release") / std::max(1e-9, reported(ours.report, "load")));
        ratioTime.push_back(ours.seconds / gdb.seconds);
        ratioPeak.push_back(double(ours.peakKb) / double(std::max(1L, gdb.peakKb)));
    }
    const Measured gdbLazy = runGdb(false);

    std::printf("\n%d units%s: %s (%ju bytes), %d rounds, load average %s\n", units,
                options.sharedHeader ? (options.noSharing ? " sharing a header, read without sharing" : " sharing a header")
                                     : "",
                program.c_str(),
                static_cast<std::uintmax_t>(fs::file_size(program)), options.rounds, loadAverage().c_str());
    std::printf("  qelvar kind 5, in memory:  median %.3f s, peak %.1f MiB\n", median(ourTime), median(ourPeak) / 1024);
    std::printf("  gdb -batch -nx -readnow:   median %.3f s, peak %.1f MiB\n", median(gdbTime), median(gdbPeak) / 1024);
    std::printf("  time ratio %.2f (goal at most 0.5), peak ratio %.2f (goal at most 0.6)\n", median(ratioTime),
                median(ratioPeak));
    std::printf("  release / load time %.3f (goal at most 0.05)\n", median(release));
    const auto line = [](const char* what, const Measured& m) {
        std::printf("  %-26s %.3f s, peak %.1f MiB%s%s%s\n", what, m.seconds, double(m.peakKb) / 1024,
                    m.status == 0 ? "" : " (failed)", m.report.empty() ? "" : "; ", m.report.c_str());
    };
    std::printf("  qelvar kind 5, on demand:  median %.3f s, peak %.1f MiB; to in memory: time %.2f (goal at most "
                "1.3), peak %.2f (goal at most 0.3)\n",
                median(demandTime), median(demandPeak) / 1024, median(demandRatioTime), median(demandRatioPeak));
    line("last on-demand round:", onDemand);
    line("gdb -batch -nx (lazy):", gdbLazy);
    if (gdbLazy.peakKb > 0)
        std::printf("  on-demand peak / gdb lazy peak: %.2f, load time / gdb lazy: %.2f\n",
                    double(onDemand.peakKb) / double(gdbLazy.peakKb), onDemand.seconds / gdbLazy.seconds);
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: elf_dwarf_load_bench [--sizes 150,300,600] [--rounds N] [--once | --once-on-demand] "
                             "[--shared-header] [--no-sharing] [work folder]\n");
        return 2;
    }
    bool ok = true;
    for (const int units : options.sizes) ok = benchSize(options, units) && ok;
    return ok ? 0 : 1;
}
