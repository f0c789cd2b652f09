// Loads generated programs of 150, 300 and 600 units through LOAD_File as
// symbols only (kind 5: symbols and debugging information, no image) into the
// in-memory database, each load in its own child process so that every peak
// memory is its own, alternating with `gdb -batch -nx -readnow` on the same
// file, several rounds; prints per size the median wall, user and system time
// and peak memory of both, the ratios (CPU time as user + system) and the time
// the release of the loaded program takes. The on-demand load runs in every
// round too; one lazy GDB start per size follows, with the
// first query (the current scope in a middle unit, then a local by name) timed
// cold and warm.
// With --shared-header the programs are made of units that all include one
// header of structures, enumerations and typedefs (repeated types in every
// unit); --no-sharing reads them without sharing repeated types, for
// comparison. --loops takes the second shape of such programs: 40 variables
// of the header's structures and 30 functions with locals, arrays and loops a
// unit, the types a unit does not use left out and every unit's strings kept
// apart (gcc -fno-merge-debug-strings).
// The on-demand database writes its unit files on a writer thread while the
// load reads on, and removes them on other threads while it frees its
// memory: its wall time counts that overlap, its user and system time the
// work of every thread.
// Wall time on a busy machine, and the disk under the unit files, move the
// on-demand to in-memory ratio from run to run; each size therefore also
// counts the instructions of each load once under valgrind's callgrind (the
// load's call and, on demand, the unit files' writer thread, which does the
// same work the load's thread did before it had one), a figure that stays
// put under load, and prints their ratio beside the wall-time one
// (--no-instructions leaves it out).
// Run by hand: elf_dwarf_load_bench [--sizes 150,300,600] [--rounds N] [--once | --once-on-demand]
//              [--shared-header | --loops] [--no-sharing] [--no-instructions] [work folder].
#include <fcntl.h>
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
    double userSeconds = 0;
    double systemSeconds = 0;
    long peakKb = 0;
    int status = 0;
    double cpuSeconds() const { return userSeconds + systemSeconds; }
    std::string report;  // what the child wrote
};

// body gets a descriptor to write its own figures to.
template <typename Body>
Measured inChild(Body body) {
    int channel[2];
    if (pipe(channel) != 0) {
        Measured failed;
        failed.status = -1;
        return failed;
    }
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
    const auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    m.userSeconds = toSeconds(usage.ru_utime);
    m.systemSeconds = toSeconds(usage.ru_stime);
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

// The rounds of one kind of load: medians of each figure.
struct Series {
    std::vector<double> wall, user, system, peakKb;
    void add(const Measured& m) {
        wall.push_back(m.seconds);
        user.push_back(m.userSeconds);
        system.push_back(m.systemSeconds);
        peakKb.push_back(double(m.peakKb));
    }
    void print(const char* what) const {
        std::printf("  %-26s median wall %.3f s, user %.3f s, sys %.3f s, peak %.1f MiB\n", what, median(wall),
                    median(user), median(system), median(peakKb) / 1024);
    }
};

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
    bool loops = false;  // the shared header's second shape
    bool noSharing = false;
    bool instructions = true;  // count each load's instructions under callgrind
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
        } else if (arg == "--loops") {
            options.sharedHeader = options.loops = true;
        } else if (arg == "--no-sharing") {
            options.noSharing = true;
        } else if (arg == "--no-instructions") {
            options.instructions = false;
        } else if (!arg.starts_with("--")) {
            options.dir = arg;
        } else {
            return false;
        }
    }
    return true;
}

// The instructions one load of this program executes inside LOAD_File, counted
// by callgrind running this benchmark once; -1 when valgrind cannot run it.
double loadInstructions(const Options& options, int units, bool onDemand) {
    const std::string sizes = std::to_string(units);
    const std::string dir = options.dir.string();
    std::error_code error;
    const std::string self = fs::read_symlink("/proc/self/exe", error).string();
    if (error) return -1;
    // The writer thread's loop is counted whole: it runs only while a load
    // hands it units.
    std::vector<std::string> args{"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                  "--toggle-collect=LOAD_File", "--toggle-collect=*UnitStore::writeLoop*", self,
                                  "--sizes", sizes, onDemand ? "--once-on-demand" : "--once"};
    if (options.loops)
        args.push_back("--loops");
    else if (options.sharedHeader)
        args.push_back("--shared-header");
    if (options.noSharing) args.push_back("--no-sharing");
    args.push_back(dir);
    const Measured run = inChild([&](int out) {
        // valgrind's summary goes to standard error; the load's own line is not wanted.
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(out, STDERR_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0) return 126;
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        return 127;
    });
    const auto at = run.report.find("Collected : ");
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0 || at == std::string::npos) return -1;
    return std::atof(run.report.c_str() + at + std::strlen("Collected : "));
}

// One size: rounds of the debugger and GDB alternating, then the on-demand
// database and GDB's lazy start once. Returns false when a load failed.
bool benchSize(const Options& options, int units) {
    const char* shape = options.loops ? "loops" : options.sharedHeader ? "shared" : "units";
    const fs::path dir = options.dir / (shape + std::to_string(units));
    const auto built = options.loops          ? qel::bench::sharedHeaderLoopsProgram(dir, units)
                       : options.sharedHeader ? qel::bench::sharedHeaderProgram(dir, units)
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
        const std::string middle =
            options.loops          ? qel::bench::sharedHeaderLoopsMiddleFunction(units)
            : options.sharedHeader ? qel::bench::sharedHeaderMiddleFunction(units)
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
    Series ours, gdb, demand;
    std::vector<double> release, ratioTime, ratioCpu, ratioPeak, demandRatioTime, demandRatioPeak, demandGdbPeak;
    bool ok = true;
    Measured onDemand;
    for (int round = 0; round < options.rounds; ++round) {
        // Alternate which goes first so that neither always meets a warmer machine.
        Measured ourRun, gdbRun;
        if (round % 2 == 0) {
            ourRun = inChild([&](int out) { return loadInto(0, out); });
            gdbRun = runGdb(true);
            onDemand = inChild([&](int out) { return loadInto(1, out); });
        } else {
            onDemand = inChild([&](int out) { return loadInto(1, out); });
            gdbRun = runGdb(true);
            ourRun = inChild([&](int out) { return loadInto(0, out); });
        }
        ok = ok && ourRun.status == 0 && onDemand.status == 0;
        ours.add(ourRun);
        gdb.add(gdbRun);
        demand.add(onDemand);
        demandRatioTime.push_back(onDemand.seconds / std::max(1e-9, ourRun.seconds));
        demandRatioPeak.push_back(double(onDemand.peakKb) / double(std::max(1L, ourRun.peakKb)));
        demandGdbPeak.push_back(double(onDemand.peakKb) / double(std::max(1L, gdbRun.peakKb)));
        release.push_back(reported(ourRun.report, "release") / std::max(1e-9, reported(ourRun.report, "load")));
        ratioTime.push_back(ourRun.seconds / gdbRun.seconds);
        ratioCpu.push_back(ourRun.cpuSeconds() / std::max(1e-9, gdbRun.cpuSeconds()));
        ratioPeak.push_back(double(ourRun.peakKb) / double(std::max(1L, gdbRun.peakKb)));
    }
    const Measured gdbLazy = runGdb(false);

    std::printf("\n%d units%s: %s (%ju bytes), %d rounds, load average %s\n", units,
                options.sharedHeader
                    ? (options.loops ? (options.noSharing ? " sharing a header, with loops, read without sharing"
                                                          : " sharing a header, with loops")
                                     : (options.noSharing ? " sharing a header, read without sharing" : " sharing a header"))
                    : "",
                program.c_str(),
                static_cast<std::uintmax_t>(fs::file_size(program)), options.rounds, loadAverage().c_str());
    ours.print("qelvar kind 5, in memory:");
    gdb.print("gdb -batch -nx -readnow:");
    std::printf("  to gdb -readnow: wall time %.2f, cpu time (user + sys) %.2f (goal at most 0.35), peak %.2f (goal at "
                "most 0.3)\n",
                median(ratioTime), median(ratioCpu), median(ratioPeak));
    std::printf("  release / load time %.3f (goal at most 0.05)\n", median(release));
    const auto line = [](const char* what, const Measured& m) {
        std::printf("  %-26s %.3f s (user %.3f s, sys %.3f s), peak %.1f MiB%s%s%s\n", what, m.seconds, m.userSeconds,
                    m.systemSeconds, double(m.peakKb) / 1024, m.status == 0 ? "" : " (failed)",
                    m.report.empty() ? "" : "; ", m.report.c_str());
    };
    demand.print("qelvar kind 5, on demand:");
    std::printf("  on demand to in memory: wall time %.2f (goal at most 1.3), peak %.2f (goal at most 0.3); peak to "
                "gdb -readnow's %.2f (goal at most 0.2)\n",
                median(demandRatioTime), median(demandRatioPeak), median(demandGdbPeak));
    if (options.instructions) {
        const double inMemoryCount = loadInstructions(options, units, false);
        const double onDemandCount = loadInstructions(options, units, true);
        if (inMemoryCount > 0 && onDemandCount > 0)
            std::printf("  on demand to in memory: instructions %.1f M / %.1f M = %.3f (callgrind, the load's call "
                        "and the unit files' writer; steady under load, where the wall time above is not)\n",
                        onDemandCount / 1e6, inMemoryCount / 1e6, onDemandCount / inMemoryCount);
        else
            std::printf("  instructions not counted: valgrind did not run the loads\n");
    }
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
                             "[--shared-header | --loops] [--no-sharing] [--no-instructions] [work folder]\n");
        return 2;
    }
    bool ok = true;
    for (const int units : options.sizes) ok = benchSize(options, units) && ok;
    return ok ? 0 : 1;
}
