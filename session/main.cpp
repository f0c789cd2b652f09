// Runs a short debugging session against the simulated target and prints it.
#include "platform/module/missing_entry_point.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "session/core_entry_points.h"
#include "session/debug_session.h"
#include "session/simulator_process.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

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

}  // namespace

int main() {
    using namespace qel;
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
