// The terminal session: a short debugging session printed as a log, or the
// command language run from a script or typed, against the simulated target
// or the link the settings name.
#include "platform/module/missing_entry_point.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "session/core_entry_points.h"
#include "session/debug_session.h"
#include "session/ending_signals.h"
#if QELVAR_SESSION_COMMANDS
#include "host/frame/profile/profile_location.h"
#include "session/script_session.h"
#endif
#include "session/session_options.h"
#include "session/settings_start.h"
#include "session/simulator_process.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace session = qel::session;

std::filesystem::path programFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// "listening on 127.0.0.1:NNNN" -> NNNN, or 0.
int listeningPort(const std::string& line) {
    const auto colon = line.rfind(':');
    if (colon == std::string::npos) return 0;
    try {
        return std::stoi(line.substr(colon + 1));
    } catch (const std::exception&) {
        return 0;
    }
}

#if QELVAR_SESSION_COMMANDS
// Runs the command language: 0 when the script or the input has ended (3
// for a strict script in which a command failed), 1 when the settings or
// the script cannot be read or the target is not reached.
int runCommands(const std::filesystem::path& bin, const session::SessionOptions& options) {
    using namespace qel;
    system::TemporaryFolder workFolder("qelvar-session-");
    session::copyStartingSettings(
        session::startingSettings(options.settings, host::userProfilePath("qelvar")),
        workFolder.path() / session::kSessionSettingsName);

    // Declared first: the target outlives the session's disconnection.
    std::optional<session::SimulatorProcess> simulator;
    session::EndingSignals ending(workFolder.path());
    session::ScriptSession commands((bin.parent_path() / "lib").string(), workFolder.path(), stdout);
    if (options.link == session::LinkChoice::Simulator) {
        std::printf("starting the simulated target\n");
        simulator.emplace((bin / "qelvarsim").string(), std::vector<std::string>{"--tcp", "0"},
                          std::chrono::seconds(5));
        ending.alsoEnd(simulator->pid());
        std::printf("%s\n", simulator->firstLine().c_str());
        const int port = listeningPort(simulator->firstLine());
        if (port <= 0) {
            std::fprintf(stderr, "unexpected first line from the simulated target\n");
            return 1;
        }
        if (!commands.connectToSimulator(port)) return 1;
    } else {
        // Without a link of their own the settings would send the session
        // to the first serial port, which is not what was asked for.
        const settings::PrivateProfile chosen(workFolder.path() / session::kSessionSettingsName);
        if (!chosen.find("PARLEX", "IF")) {
            std::fprintf(stderr,
                         "qelvar-session: no link to the target is set in the settings ([PARLEX] IF): "
                         "choose one on the desktop's Environment > Init sheet, or name settings that have "
                         "one with --settings FILE\n");
            return 1;
        }
        if (!commands.connectThroughSettings()) return 1;
    }
    if (options.mode == session::SessionMode::Interactive) {
        commands.runInteractive(std::cin, ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO));
        return 0;
    }
    if (!commands.runScript(options.script)) return 1;
    return options.strict && commands.failedCommands() > 0 ? 3 : 0;
}
#else
int runCommands(const std::filesystem::path&, const session::SessionOptions&) {
    std::fprintf(stderr, "this build has no command language\n");
    return 1;
}
#endif

// The short session printed as a log, against a simulated target of its own.
int runLog(const std::filesystem::path& bin) {
    using namespace qel;
    std::printf("starting the simulated target\n");
    session::SimulatorProcess simulator((bin / "qelvarsim").string(), {"--tcp", "0"},
                                        std::chrono::seconds(5));
    std::printf("%s\n", simulator.firstLine().c_str());
    const int port = listeningPort(simulator.firstLine());
    if (port <= 0) {
        std::fprintf(stderr, "unexpected first line from the simulated target\n");
        return 1;
    }
    session::CoreLibraries libraries((bin.parent_path() / "lib").string());
    system::TemporaryFolder workFolder("qelvar-session-");
    session::EndingSignals ending(workFolder.path());
    ending.alsoEnd(simulator.pid());
    const auto settings = workFolder.path() / "qelvar.ini";
    // What the start-up settings dialog records for a LAN link.
    settings::PrivateProfile(settings).putString("PARLEX", "IPADDR", "127.0.0.1");
    session::DebugSession debug(libraries, stdout);
    const bool ok = debug.run(workFolder.path().string(), "127.0.0.1", port);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qel;
    std::string error;
    auto options = session::parseSessionOptions(
        std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)), error);
    if (!options) {
        std::fprintf(stderr, "qelvar-session: %s\n%s", error.c_str(), session::kSessionUsage);
        return 2;
    }
    if (options->mode == session::SessionMode::Help) {
        std::fputs(session::kSessionUsage, stdout);
        return 0;
    }
    if (!options->script.empty()) {
        options->script = std::filesystem::absolute(options->script).string();
        if (const std::string problem = session::scriptFileProblem(options->script); !problem.empty()) {
            std::fprintf(stderr, "qelvar-session: cannot run the script %s: %s\n", options->script.c_str(),
                         problem.c_str());
            return 1;
        }
    }
    try {
        const auto bin = programFolder();
        const int status = options->mode == session::SessionMode::Log ? runLog(bin) : runCommands(bin, *options);
        std::fflush(stdout);
        return status;
    } catch (const module::MissingEntryPoint& e) {
        std::fprintf(stderr, "library without %s\n", e.name().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
