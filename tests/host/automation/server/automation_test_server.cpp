// The automation server as the program runs it after a start for
// automation, without the rest of the program's start-up: the three
// libraries of the build loaded directly instead of through a definition
// file and a connected target, so that process tests can start it, register
// it and let clients come and go. "-RegServer" and "-UnregServer" behave as
// the program's own.
#include "core/api/env.h"
#include "host/frame/automation/automation_host.h"
#include "host/frame/automation/automation_mode.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/module.h"
#include "targetgui/api/cmd.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace qel;
    if (const auto status = host::automation::runRegistrationSwitches(argc, argv)) return *status;
    QCoreApplication application(argc, argv);
    const std::string folder = QELVAR_LIB_DIR;
    auto transport = module::Module::load(folder + "/libparlex.so");
    auto core = module::Module::load(folder + "/libqelvardll.so");
    auto gui = module::Module::load(folder + "/libqelvargui.so");
    if (!transport || !core || !gui) {
        std::cerr << "cannot load the libraries\n";
        return 1;
    }
    auto setTransport =
        reinterpret_cast<decltype(&::ENV_SetParlexInstance)>(core.entryPoint("ENV_SetParlexInstance"));
    auto initCommands = reinterpret_cast<decltype(&::CMD_Init)>(gui.entryPoint("CMD_Init"));
    if (!setTransport || !initCommands || setTransport(transport.handle()) != 1) return 1;
    vqbApp().SetModules(core.handle(), gui.handle(), transport.handle(), nullptr);
    ERR_Init();
    host::automation::automationObject().setCommandsReady(initCommands() == 1);
    int code = 0;
    {
        // "-Automation <ms>" shortens the wait for the first client.
        const auto wait = argc > 2 ? std::chrono::milliseconds(std::atoi(argv[2])) : std::chrono::milliseconds(5000);
        host::automation::AutomationHost automation("vq_dove", true, wait);
        code = application.exec();
    }
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    return code;
}
