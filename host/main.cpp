#include "host/frame/automation/automation_host.h"
#include "host/frame/automation/automation_mode.h"
#include "host/frame/app/command_line.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/idelink/ide_link.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/vqb_core_app.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

int main(int argc, char** argv) {
    // Registration needs neither a window nor the libraries.
    if (const auto status = qel::host::automation::runRegistrationSwitches(argc, argv)) return *status;
    QApplication application(argc, argv);
    qel::ui::installUiServices(std::make_shared<qel::host::QtUiServices>());
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) program = argv[0];
    const std::string commandLine = qel::host::joinArguments(argc, argv);
    qel::host::DesktopStartup startup(vqbApp(), program.string(), commandLine);
    qel::host::idelink::ideLink().ParseCommandLine(commandLine.c_str());
    qel::host::idelink::ideLink().NotifyStart();
    int code = 0;
    if (startup.InitInstance()) {
        // Clients are served once start-up has bound the libraries, and for
        // as long as the program runs.
        qel::host::automation::AutomationHost automation(vqbApp().ApplicationName(),
                                                         qel::host::startedForAutomation(commandLine));
        code = application.exec();
    } else {
        // Whoever started the program learns that it did not run, and why,
        // also when the boxes that said so were closed unread.
        std::fprintf(stderr, "qelvar: %s\n", startup.steps().failureReason().c_str());
        code = 1;
    }
    const int exitCode = startup.ExitInstance();
    qel::ui::installUiServices(nullptr);
    return code ? code : exitCode;
}
