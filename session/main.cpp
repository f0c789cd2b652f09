// Runs a short debugging session against the simulated target and prints it.
#include "platform/module/missing_entry_point.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "session/core_entry_points.h"
#include "session/debug_session.h"
#if QELVAR_SESSION_COMMANDS
#include "session/script_session.h"
#endif
#include "session/simulator_process.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace {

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

void usage() {
    std::fprintf(stderr,
                 "usage: qelvar-session                 a short session, printed as a log\n"
                 "       qelvar-session --script FILE   run a script of commands\n"
                 "       qelvar-session --interactive   run commands read from standard input\n");
}

#if QELVAR_SESSION_COMMANDS
// Runs the command language against the simulated target: 0 when the script
// or the input has ended, 1 when the script cannot be opened or the target
// is not reached.
int runCommands(const std::filesystem::path& bin, int port, const std::string& script) {
    using namespace qel;
    system::TemporaryFolder workFolder("qelvar-session-");
    session::ScriptSession commands((bin.parent_path() / "lib").string(), workFolder.path(), stdout);
    if (!commands.connect(port)) return 1;
    if (script.empty()) {
        commands.runInteractive(std::cin);
        return 0;
    }
    return commands.runScript(script) ? 0 : 1;
}
#else
int runCommands(const std::filesystem::path&, int, const std::string&) {
    std::fprintf(stderr, "this build has no command language\n");
    return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace qel;
    std::string script;
    bool interactive = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--script" && i + 1 < argc) {
            script = std::filesystem::absolute(argv[++i]).string();
        } else if (argument == "--interactive") {
            interactive = true;
        } else {
            usage();
            return 2;
        }
    }
    try {
        const auto bin = programFolder();
        std::printf("starting the simulated target\n");
        session::SimulatorProcess simulator((bin / "qelvarsim").string(), {"--tcp", "0"},
                                            std::chrono::seconds(5));
        std::printf("%s\n", simulator.firstLine().c_str());
        const int port = listeningPort(simulator.firstLine());
        if (port <= 0) {
            std::fprintf(stderr, "unexpected first line from the simulated target\n");
            return 1;
        }
        if (interactive || !script.empty()) return runCommands(bin, port, script);

        session::CoreLibraries libraries((bin.parent_path() / "lib").string());
        system::TemporaryFolder workFolder("qelvar-session-");
        const auto settings = workFolder.path() / "qelvar.ini";
        // What the start-up settings dialog records for a LAN link.
        settings::PrivateProfile(settings).putString("PARLEX", "IPADDR", "127.0.0.1");
        session::DebugSession debug(libraries, stdout);
        const bool ok = debug.run(workFolder.path().string(), "127.0.0.1", port);
        std::fflush(stdout);
        return ok ? 0 : 1;
    } catch (const module::MissingEntryPoint& e) {
        std::fprintf(stderr, "library without %s\n", e.name().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
