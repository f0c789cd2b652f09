#include "host/frame/automation/automation_host.h"
#include "host/frame/automation/automation_mode.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/automation_ui_services.h"
#include "host/frame/app/command_line.h"
#include "host/frame/app/counting_application.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/desktop_usage.h"
#include "host/frame/app/display_check.h"
#include "host/frame/app/ending_signal_watch.h"
#include "host/frame/app/held_close.h"
#include "host/frame/idelink/ide_link.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/toolkit_options.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/window/target_turn.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    // The usage needs no display, no settings and no libraries.
    if (qel::host::asksForUsage(qel::host::argumentWords(argc, argv))) {
        const std::string_view usage = qel::host::desktopUsage();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Registration needs neither a window nor the libraries.
    if (const auto status = qel::host::automation::runRegistrationSwitches(argc, argv)) return *status;
    // A word the program does not take ends it before anything is looked
    // for, read or written, as the scripts end on a word they do not know:
    // with or without a display, whoever typed it learns which word it was.
    if (const auto refusal =
            qel::host::refusedArgument(qel::host::withoutToolkitOptions(qel::host::argumentWords(argc, argv)))) {
        std::fprintf(stderr, "qelvar: %s\n", refusal->c_str());
        return 2;
    }
    // Without a display Qt would end the program with an abort and advice
    // that does not fit; whoever started it learns what to do instead.
    if (const auto reason = qel::host::missingDisplay(argc, argv)) {
        std::fprintf(stderr, "qelvar: start-up failed: %s\n", qel::host::noDisplayMessage(*reason).c_str());
        return 1;
    }
    std::optional<qel::host::DisplayFailureGuard> displayFailure(std::in_place, argc, argv);
    qel::host::CountingApplication application(argc, argv);
    displayFailure.reset();
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) program = argv[0];
    // The toolkit has taken its own options off.
    const std::vector<std::string> arguments = qel::host::argumentWords(argc, argv);
    const bool automationOnly = qel::host::startedForAutomation(arguments);
    // Without a window nobody could close a box: messages and questions go
    // to standard error and the clients, answered with their default.
    if (automationOnly) {
        qel::ui::installUiServices(std::make_shared<qel::host::automation::AutomationUiServices>(
            qel::host::automation::automationObject()));
    } else {
        qel::ui::installUiServices(std::make_shared<qel::host::QtUiServices>());
    }
    qel::host::DesktopStartup startup(vqbApp(), program.string(), arguments);
    // A signal during start-up closes the desktop once start-up is over and
    // its window is there to close.
    const qel::host::EndingSignalWatch endingSignals([&startup, &application] {
        if (startup.frame()) {
            startup.frame()->closeWithoutAsking();
            return;
        }
        // Before the window, a box of start-up's own (the definition file's
        // choice) ends as Escape ends it, and start-up with it.
        qel::host::closeAsksNobody();
        qel::host::whenWorkHasReturned(&application, [&startup] {
            if (startup.frame()) startup.frame()->closeWithoutAsking();
        });
    });
    qel::host::idelink::ideLink().ParseCommandLine(qel::host::joinArguments(argc, argv).c_str());
    qel::host::idelink::ideLink().NotifyStart();
    int code = 0;
    if (startup.InitInstance()) {
        // Clients are served once start-up has bound the libraries, and for
        // as long as the program runs; Cmd_parse only once the command
        // language has started, which a start for automation does not reach.
        qel::host::automation::automationObject().setCommandsReady(startup.steps().commandsStarted());
        qel::host::automation::AutomationHost automation(vqbApp().ApplicationName(), automationOnly);
        const qel::win::ProgramEventLoop loop;
        code = application.exec();
    } else if (const auto reply = vqbApp().HandOverOutcome()) {
        // A second start whose request the running instance took has done
        // its job; one the instance did not take has not.
        std::fprintf(stderr, "qelvar: %s\n", qel::host::handOverOutcome(*reply, vqbApp().HandOver()).c_str());
        code = *reply == qel::host::HandOverReply::Taken ? 0 : 1;
    } else {
        // Whoever started the program, a person or an automation client,
        // learns that it did not run, and why, also when the boxes that said
        // so were closed unread or went to standard error before.
        std::fprintf(stderr, "qelvar: start-up failed: %s\n", startup.steps().failureReason().c_str());
        code = 1;
    }
    const int exitCode = startup.ExitInstance();
    qel::ui::installUiServices(nullptr);
    return code ? code : exitCode;
}
