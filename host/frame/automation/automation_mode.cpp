#include "host/frame/automation/automation_mode.h"

#include "core/api/env.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/automation_server.h"
#include "host/frame/automation/core_event_sink.h"
#include "host/frame/automation/registration_file.h"
#include "host/frame/automation/socket_path.h"
#include "host/frame/err_functions.h"
#include "host/frame/vqb_core_app.h"
#include "platform/module/module.h"
#include "targetgui/api/cmd.h"

#include <csignal>
#include <iostream>
#include <strings.h>

namespace qel::host::automation {
namespace {

volatile std::sig_atomic_t endRequested = 0;

void requestEnd(int) { endRequested = 1; }

// Switches are taken with "-" or "/" and in any case, as users type them.
bool isSwitch(const char* argument, const char* name) {
    if (!argument || (argument[0] != '-' && argument[0] != '/')) return false;
    return ::strcasecmp(argument + 1, name) == 0;
}

struct LoadedLibraries {
    module::Module core;
    module::Module targetGui;
    module::Module transport;
};

bool loadLibraries(const std::filesystem::path& folder, LoadedLibraries& libraries) {
    struct Row {
        module::Module& module;
        const char* file;
    };
    for (const Row& row : {Row{libraries.transport, "libparlex.so"}, Row{libraries.core, "libqelvardll.so"},
                           Row{libraries.targetGui, "libqelvargui.so"}}) {
        row.module = module::Module::load((folder / row.file).string());
        if (!row.module) {
            std::cerr << "qelvar: cannot load " << row.file << ": " << row.module.error() << "\n";
            return false;
        }
    }
    auto setTransport = reinterpret_cast<decltype(&::ENV_SetParlexInstance)>(
        libraries.core.entryPoint("ENV_SetParlexInstance"));
    auto initCommands = reinterpret_cast<decltype(&::CMD_Init)>(libraries.targetGui.entryPoint("CMD_Init"));
    if (!setTransport || !initCommands || setTransport(libraries.transport.handle()) != 1) {
        std::cerr << "qelvar: the libraries do not fit together\n";
        return false;
    }
    vqbApp().SetModules(libraries.core.handle(), libraries.targetGui.handle(), libraries.transport.handle(), nullptr);
    ERR_Init();
    automationObject().setCommandsReady(initCommands() == 1);
    return true;
}

}  // namespace

int serveAutomation(const ServeOptions& options) {
    std::string why;
    const auto socket = automationSocketPath(options.product, why);
    if (!socket) {
        std::cerr << "qelvar: " << why << "\n";
        return 1;
    }
    LoadedLibraries libraries;
    if (!loadLibraries(options.libraryFolder, libraries)) return 1;
    auto& object = automationObject();
    auto server = AutomationServer::listen(*socket, object, why);
    if (!server) {
        std::cerr << "qelvar: " << why << "\n";
        vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
        return 1;
    }
    connectCoreEvents(libraries.core.handle(), object);
    vqbApp().SetInitial(0);

    std::signal(SIGTERM, requestEnd);
    std::signal(SIGINT, requestEnd);
    const auto started = std::chrono::steady_clock::now();
    while (!endRequested && vqbApp().GetQuitFlag() == 0) {
        server->poll(std::chrono::milliseconds(100));
        if (server->hadClient() ? server->clientCount() == 0
                                : std::chrono::steady_clock::now() - started > options.firstClientWait) {
            break;
        }
    }
    server.reset();
    disconnectCoreEvents(libraries.core.handle());
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    return 0;
}

std::optional<int> runAutomationCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string why;
        if (isSwitch(argv[i], "RegServer")) {
            if (writeRegistration(ownProgramPath(), why)) return 0;
            std::cerr << "qelvar: " << why << "\n";
            return 1;
        }
        if (isSwitch(argv[i], "UnregServer")) {
            if (removeRegistration(why)) return 0;
            std::cerr << "qelvar: " << why << "\n";
            return 1;
        }
        if (isSwitch(argv[i], "Automation")) {
            ServeOptions options;
            options.libraryFolder = ownProgramPath().parent_path().parent_path() / "lib";
            return serveAutomation(options);
        }
    }
    return std::nullopt;
}

}  // namespace qel::host::automation
