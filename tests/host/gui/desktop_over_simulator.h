// A desktop as `scripts/run --desktop` starts it, in a test's own folders:
// the example program built by gcc -m32, the per-user folders the test
// owns, a fresh qelvarsim, the shipped settings written for its port, and
// the start-up's -INITDIR and -LOAD.
#pragma once

#include "tests/host/gui/loop_watchdog.h"
#include "tests/support/desktop_start_files.h"
#include "tests/support/sim_process.h"

#include <QApplication>
#include <QByteArray>
#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {

// What the event loop gives when the case never ended it.
inline constexpr int kNeverEnded = 99;
// A slowed simulator runs this long out of every run and stop, so that the
// desktop waits for each reply in its pump.
inline constexpr auto kSlowedRunning = std::chrono::milliseconds(5);
inline constexpr auto kSlowedStopped = std::chrono::milliseconds(100);

// The example program built into `program`; false where gcc -m32 is not
// usable here.
inline bool buildExampleProgram(const std::filesystem::path& program) {
    std::filesystem::create_directories(program.parent_path());
    const std::string build =
        "'" QELVAR_SOURCE_DIR "/examples/build_first_program.sh' '" + program.string() + "' 2>/dev/null";
    return std::system(build.c_str()) == 0;
}

// The example program built into `program` from a copy of its source and
// script in `folder`, so that a case may change the source its lines come
// from; the copy's path, or empty where gcc -m32 is not usable here.
inline std::filesystem::path buildExampleProgramFromCopy(const std::filesystem::path& folder,
                                                         const std::filesystem::path& program) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path examples = QELVAR_SOURCE_DIR "/examples";
    std::error_code error;
    for (const char* name : {"first_program.c", "build_first_program.sh"})
        std::filesystem::copy_file(examples / name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing, error);
    if (error) return {};
    std::filesystem::create_directories(program.parent_path());
    const std::string build = "'" + (folder / "build_first_program.sh").string() + "' '" + program.string() + "' 2>/dev/null";
    return std::system(build.c_str()) == 0 ? folder / "first_program.c" : std::filesystem::path();
}

// The per-user settings and single-instance folders of the test's own,
// under `root`: a desktop someone runs on this machine must not take the
// start-up's hand-over, nor the test its settings.
inline void useOwnUserFolders(const std::filesystem::path& root) {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
}

// A fresh qelvarsim in `sim`, and the shipped settings linked to it as
// `settings`/qelvar.ini; false with `why` when the simulator did not start
// or the settings could not be made.
inline bool startSimulatorWithSettings(std::optional<qel::test::SimProcess>& sim,
                                       const std::filesystem::path& settings, std::string& why) {
    std::string simulator;
    sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, simulator);
    if (!sim || !sim->tcpPort()) {
        why = "qelvarsim did not start: " + (sim ? sim->firstLine() : simulator);
        return false;
    }
    // The settings take the port as the simulator prints it in brackets.
    const std::string text = qel::test::desktopRunSettings(QELVAR_BIN_DIR, sim->firstLine());
    if (text.empty()) {
        why = "the shipped settings could not be read";
        return false;
    }
    std::filesystem::create_directories(settings);
    std::ofstream(settings / "qelvar.ini") << text;
    return true;
}

// The start-up's arguments: the settings' folder and the program to load.
inline std::vector<std::string> desktopRunArguments(const std::filesystem::path& settings,
                                                    const std::filesystem::path& program) {
    return {"-INITDIR=\"" + settings.string() + "\"", "-LOAD=\"" + program.string() + "\""};
}

// The application's event loop as the program runs it, `first` run from it
// once it runs; its status, or `neverEnded` when nothing ended it within a
// minute. A loop that work below it keeps from returning even then ends the
// process with `neverEnded`, saying that it waited for `what`.
inline int runEventLoop(const std::function<void()>& first, int neverEnded = 99,
                        const char* what = "the case's work and the loop's end") {
    return runBoundedLoop(std::chrono::minutes(1), what, neverEnded, first);
}

}  // namespace qel::host::test
