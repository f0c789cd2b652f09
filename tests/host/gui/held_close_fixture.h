// The desktop closed while work runs below its event loop, over the real
// start-up, the shipped settings and qelvarsim: the fixture the cases share
// (a desktop over a fresh simulator in settings of its own, the person's
// keys and the window system's close, the count of windows gone under the
// work) and the programs the cases run. What the cases hold is told in
// held_close_under_work_test.cpp, held_close_startup_test.cpp and
// held_close_boxes_test.cpp. ctest runs the cases in the parts
// held_close_parts names (tests/CMakeLists.txt): a case is added there too,
// and HostGui.HeldClose.Listed fails naming any case no part runs.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/ending_signal_watch.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/automation/automation_host.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/socket_path.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "support/module_builder.h"
#include "support/service_numbers.h"
#include "support/window_program.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/support/case_folder.h"
#include "tests/support/screenshot.h"
#include "tests/support/sim_process.h"

#include <QAbstractButton>
#include "host/frame/app/counting_application.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QTest>

#include <fcntl.h>
#include <linux/openat2.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace qel::host::test {

inline constexpr const char* kExitQuestion = "Do you really want to exit?";

enum class Work { Wait, Listing, ScriptFile, MacroProgram };
enum class During { Download, CustomWindowStart };

namespace m = qel::test::macro;

inline void writeModule(const std::filesystem::path& file, const m::Bytes& module) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
}

// A macro program that loops for ever.
inline void writeLoopingProgram(const std::filesystem::path& file) {
    m::Assembler code;
    code.mark("again");
    code.jumpTo(m::JMP, "again");
    m::ModuleBuilder builder;
    builder.loadAddress(code.origin()).image(code.bytes());
    writeModule(file, builder.build());
}

// A custom window's program whose start makes a few thousand service calls
// before it waits for its window.
inline m::Bytes longStartingWindowProgram() {
    std::vector<m::HandlerSpec> handlers;
    for (std::uint32_t code = 0; code < 19; ++code) handlers.push_back({code, {}});
    const std::vector<m::ServiceCallSpec> longStart(3000, m::svc(m::kSprintf, {m::At{"buffer"}, std::string("%d"), 7u}));
    return m::WindowProgram(longStart, handlers).module;
}

// Beside the stand-ins of close_test_stand_ins.h.
namespace helpers {

// A custom window's program whose host-event handler runs a system
// command (which a stop request ends early), then appends the event it
// ran for and whether the command ran to its end to `ran`, beside the
// program.
inline m::Bytes exitHandlerProgram(const std::filesystem::path& ran) {
    std::vector<m::ServiceCallSpec> calls;
    calls.push_back({m::SYSCOM, 1, {std::string("sleep 0.3")}});
    calls.push_back(m::svc(m::kOpen, {ran.string(), std::string("a")}));
    calls.push_back(m::svc(m::kFprintf, {1u, std::string("%d %d\n"), m::WordAt{m::WindowProgram::word(5, 0)},
                                         m::WordAt{"result0"}}));
    calls.push_back(m::svc(m::kClose, {1u}));
    std::vector<m::HandlerSpec> handlers;
    for (std::uint32_t code = 0; code < 19; ++code)
        handlers.push_back({code, code == 5 ? calls : std::vector<m::ServiceCallSpec>{}});
    return m::WindowProgram({}, handlers).module;
}

// True when this process may open a file with openat2, as the macro
// programs' file service does.
inline bool openat2Works(const std::filesystem::path& folder) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
    if (fd < 0) return false;
    ::close(int(fd));
    return true;
}

}  // namespace helpers

using helpers::AutomationClient;
using helpers::Heard;
using helpers::Person;
using helpers::exitHandlerProgram;
using helpers::openat2Works;

class HeldClose : public QObject {
    Q_OBJECT

private:
    ::qel::test::CaseFolder root_{"qelvar-held-close-"};
    std::filesystem::path program_;
    std::optional<qel::test::SimProcess> sim_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    // Each case's settings in a folder of their own: a settings file that
    // could not be written is named once until a write to it succeeds.
    int run_ = 0;

    std::filesystem::path settings() const { return root_.path() / ("desktop-run-" + std::to_string(run_)); }

    std::string messages() const {
        std::string text;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) text += call.text + "\n";
        return text;
    }

    int questionsAsked() const {
        int asked = 0;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) asked += call.text == kExitQuestion;
        return asked;
    }

    // The shipped settings over a fresh simulator, with the saved state the
    // case adds; false when the simulator did not start.
    bool writeSettings(const std::function<void(settings::PrivateProfile&)>& saved = {}) {
        std::string why;
        if (!startSimulatorWithSettings(sim_, settings(), why)) return false;
        if (saved) {
            settings::PrivateProfile profile(settings() / "qelvar.ini");
            saved(profile);
        }
        return true;
    }

    // What is wrong with the desktop after its held close, if anything: it
    // must be gone, having asked its question once.
    std::string closedAskingOnce(const CMainFrame& frame) const {
        if (frame.isVisible()) return "the main window still shows";
        if (questionsAsked() != 1) return "asked " + std::to_string(questionsAsked()) + " times:\n" + messages();
        return {};
    }

    settings::PrivateProfile savedState() const { return settings::PrivateProfile(settings() / "qelvar.ini"); }

    // The desktop, started; null with `why` when it did not start.
    std::unique_ptr<DesktopStartup> started(std::string& why) {
        auto startup = desktop();
        if (startup->InitInstance() == 1) return startup;
        why = messages() + startup->steps().failureReason();
        return nullptr;
    }

    std::unique_ptr<DesktopStartup> desktop() {
        return std::make_unique<DesktopStartup>(vqbApp(), QELVAR_BIN_DIR "/qelvar",
                                                desktopRunArguments(settings(), program_));
    }

    // Counts the windows that go before the case's own work (its command,
    // the start-up, a client's call) has returned, as `underWay` tells from
    // that work's own start and end. The count lives as long as `counter`.
    static void watchWindows(CMainFrame& frame, QObject& counter, std::function<bool()> underWay, int& goneUnderWork,
                             const char* except = nullptr) {
        for (QMdiSubWindow* child : frame.findChildren<QMdiSubWindow*>()) {
            bool excepted = false;
            if (except)
                for (QObject* object : child->findChildren<QObject*>()) excepted = excepted || object->inherits(except);
            if (excepted) continue;
            QObject::connect(child, &QObject::destroyed, &counter, [underWay, &goneUnderWork] {
                if (underWay()) ++goneUnderWork;
            });
        }
    }

    static void picture(QWidget& window, const QString& name) {
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(qel::test::saveScreenshot(window, std::filesystem::path(QEL_TEST_ARTIFACTS) / name.toStdString()));
    }

    // A command of the script window (after `before`, when given);
    // `whileItRuns` runs once, from the command's own pump. The event loop's
    // status.
    int whileRunning(CScrWnd& window, const char* before, const char* command,
                     const std::function<void()>& whileItRuns) {
        if (before) enter(window, before);
        const ScriptConsole& console = window.Model().console();
        QTimer running;
        QObject::connect(&running, &QTimer::timeout, [&] {
            if (!console.busy()) return;
            running.stop();
            whileItRuns();
        });
        return runEventLoop([&] {
            running.start(20);
            enter(window, command);
        });
    }

    static void closeFrame(CMainFrame& frame, bool windowSystem) {
        if (windowSystem) frame.QWidget::windowHandle()->close();
        else frame.action(kCmdExit)->trigger();
    }

    static void enter(CScrWnd& window, const char* line) {
        QTest::keyClicks(window.CommandEdit(), line);
        QTest::keyClick(window.CommandEdit(), Qt::Key_Return);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closeWaitsUntilTheWorkBelowItHasReturned_data();
    void closeWaitsUntilTheWorkBelowItHasReturned();
    void aWindowClosedUnderItsOwnCommandGoesWhenTheCommandHasReturned();
    void aWindowHiddenUnderAHeldCloseGoesWithTheClosesCarryOut();
    void closeDuringTheStartupKeepsTheSavedState_data();
    void closeDuringTheStartupKeepsTheSavedState();
    void aQuestionBelowAHeldCloseTakesItsEscapeAnswer_data();
    void aQuestionBelowAHeldCloseTakesItsEscapeAnswer();
    void aBoxOfTheClosesOwnSavesWaitsForThePerson_data();
    void aBoxOfTheClosesOwnSavesWaitsForThePerson();
    void aCustomWindowsExitHandlerRunsToItsEnd_data();
    void aCustomWindowsExitHandlerRunsToItsEnd();
    void closeDuringAnAutomationClientsWaitRun();
};

}  // namespace qel::host::test
