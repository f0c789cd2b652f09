// The desktop closed while work runs below its event loop, over the real
// start-up, the shipped settings and qelvarsim: a `wait` on the running
// example, a long listing, a script file and a looping macro program run
// from the script window, the start-up's download with the program window
// open, a custom window's program resumed at the start, and an automation
// client's Wait_run over the desktop's socket. The close asks
// the work to stop and is carried out from the application's own event
// loop once the work has returned: the loop ends with status 0, no window
// goes before the case's own work (its command, the start-up, the client's
// call) has returned, the question is asked once and the settings are
// saved as for any close (a close during the start-up keeps the last
// session's window list); a window closed under the held close goes with
// the close's carry-out. With the real boxes: a question asked below the
// held close gets the answer the person's Escape gives, a box of the
// close's own saves waits for the person, and a custom window's exit
// handler runs to its end as at an ordinary close. ctest runs the cases in
// the parts held_close_parts names (tests/CMakeLists.txt): a case is added
// there too.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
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
namespace {

constexpr const char* kExitQuestion = "Do you really want to exit?";

enum class Work { Wait, Listing, ScriptFile, MacroProgram };
enum class During { Download, CustomWindowStart };

namespace m = qel::test::macro;

void writeModule(const std::filesystem::path& file, const m::Bytes& module) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
}

// A macro program that loops for ever.
void writeLoopingProgram(const std::filesystem::path& file) {
    m::Assembler code;
    code.mark("again");
    code.jumpTo(m::JMP, "again");
    m::ModuleBuilder builder;
    builder.loadAddress(code.origin()).image(code.bytes());
    writeModule(file, builder.build());
}

// A custom window's program whose start makes a few thousand service calls
// before it waits for its window.
m::Bytes longStartingWindowProgram() {
    std::vector<m::HandlerSpec> handlers;
    for (std::uint32_t code = 0; code < 19; ++code) handlers.push_back({code, {}});
    const std::vector<m::ServiceCallSpec> longStart(3000, m::svc(m::kSprintf, {m::At{"buffer"}, std::string("%d"), 7u}));
    return m::WindowProgram(longStart, handlers).module;
}

}  // namespace

// Used in the cases' lambdas, so not of the file alone.
namespace helpers {

// A custom window's program whose host-event handler runs a system
// command (which a stop request ends early), then appends the event it
// ran for and whether the command ran to its end to `ran`, beside the
// program.
m::Bytes exitHandlerProgram(const std::filesystem::path& ran) {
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
bool openat2Works(const std::filesystem::path& folder) {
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
    system::TemporaryFolder root_{"qelvar-held-close-"};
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
    void initTestCase() {
        program_ = root_.path() / "first_program.elf";
        if (!buildExampleProgram(program_)) QSKIP("gcc -m32 is not usable here");
    }

    void init() {
        ++run_;
        useOwnUserFolders(root_.path());
        vqbApp().Reset();
        // A case that ends with the target running leaves that state in the
        // process; the next case's desktop starts over a fresh simulator.
        runStateCache().reset();
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
    }

    void cleanup() {
        sim_.reset();
        vqbApp().Reset();
        ui::installUiServices(nullptr);
    }

    void closeWaitsUntilTheWorkBelowItHasReturned_data() {
        QTest::addColumn<int>("work");
        QTest::addColumn<bool>("windowSystem");
        QTest::newRow("wait on the running target") << int(Work::Wait) << true;
        QTest::newRow("a long listing") << int(Work::Listing) << false;
        QTest::newRow("a script file run from the window") << int(Work::ScriptFile) << true;
        QTest::newRow("a looping macro program started by a command") << int(Work::MacroProgram) << false;
    }
    void closeWaitsUntilTheWorkBelowItHasReturned() {
        QFETCH(int, work);
        QFETCH(bool, windowSystem);
        QVERIFY(writeSettings());
        std::string why;
        auto startup = started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        const ScriptConsole& console = window->Model().console();
        if (Work(work) == Work::Wait) enter(*window, "g");
        const auto script = root_.path() / "run.scr";
        std::ofstream(script) << "g\nwait\n";
        if (Work(work) == Work::MacroProgram) {
            const auto macros = root_.path() / "macros";
            std::filesystem::create_directories(macros);
            writeLoopingProgram(macros / "spin.p");
            enter(*window, ("macropath " + macros.string()).c_str());
            enter(*window, "macro spin");
        }

        QObject counter;
        int goneUnderWork = 0;
        bool commandRunning = false;
        watchWindows(frame, counter, [&commandRunning] { return commandRunning; }, goneUnderWork);
        bool heldWhenClosed = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (!console.busy()) return;
            whileItRuns.stop();
            picture(frame, QStringLiteral("held-close-%1.png").arg(work));
            closeFrame(frame, windowSystem);
            heldWhenClosed = closeHeld();
        });
        const int status = runEventLoop([&] {
            whileItRuns.start(20);
            commandRunning = true;
            switch (Work(work)) {
                case Work::Wait: enter(*window, "wait"); break;
                case Work::Listing: enter(*window, "db 0,ffffff"); break;
                case Work::ScriptFile:
                    if (window->Model().open(script.string()) == 1) window->OnCommand(script_command::kRun);
                    else QApplication::exit(kNeverEnded);
                    break;
                case Work::MacroProgram: enter(*window, "spin"); break;
            }
            commandRunning = false;
        });

        QCOMPARE(status, 0);
        QVERIFY(heldWhenClosed);
        QCOMPARE(goneUnderWork, 0);
        QVERIFY(!closeHeld());
        QVERIFY(!frame.isVisible());
        QVERIFY(frame.findChildren<QMdiSubWindow*>().isEmpty());
        QVERIFY2(questionsAsked() == 1, messages().c_str());
        const settings::PrivateProfile profile(settings() / "qelvar.ini");
        const std::string windows = profile.getString("Resume", "WindowID", "");
        QVERIFY2(windows.find("41262,") != std::string::npos, windows.c_str());
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // A window closed from the pump of a command that runs in it is hidden
    // at once and deleted once the command has returned: the listing ends
    // into the closed window, then the window goes, from the event loop.
    void aWindowClosedUnderItsOwnCommandGoesWhenTheCommandHasReturned() {
        QVERIFY(writeSettings());
        std::string why;
        auto startup = started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        QPointer<CScrWnd> window = CScrWnd::Current();
        QVERIFY(window);
        QObject counter;
        int goneUnderWork = 0;
        bool commandRunning = false;
        watchWindows(frame, counter, [&commandRunning] { return commandRunning; }, goneUnderWork);
        bool hiddenWhenClosed = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (!window || !window->Model().console().busy()) return;
            whileItRuns.stop();
            window->close();
            hiddenWhenClosed = window && window->isHidden();
        });
        QTimer whenGone;
        QObject::connect(&whenGone, &QTimer::timeout, [&] {
            if (window) return;
            whenGone.stop();
            closeFrame(frame, false);
        });
        const int status = runEventLoop([&] {
            whileItRuns.start(20);
            whenGone.start(20);
            commandRunning = true;
            enter(*window, "db 0,ffff");
            commandRunning = false;
        });

        QCOMPARE(status, 0);
        QVERIFY(hiddenWhenClosed);
        QVERIFY(!window);
        QCOMPARE(goneUnderWork, 0);
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // The desktop's close held under a long listing, then the script window
    // running it closed from the same pump: the window is hidden and waits
    // behind the close. It is still the frame's, so the close's carry-out
    // deletes it with the other windows, while the main window still shows
    // and before the libraries it came from are unloaded, not after.
    void aWindowHiddenUnderAHeldCloseGoesWithTheClosesCarryOut() {
        QVERIFY(writeSettings());
        std::string why;
        auto startup = started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        QPointer<CScrWnd> window = CScrWnd::Current();
        QVERIFY(window);
        bool commandRunning = false;
        bool heldWhenClosed = false;
        bool hiddenWhenClosed = false;
        struct WhenGone {
            bool commandRunning = false;
            bool frameShown = false;
            int questionsAsked = 0;
        };
        std::optional<WhenGone> gone;
        QObject watcher;
        QObject::connect(window.data(), &QObject::destroyed, &watcher, [&] {
            gone = WhenGone{commandRunning, frame.isVisible(), questionsAsked()};
        });
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (!window || !window->Model().console().busy()) return;
            whileItRuns.stop();
            closeFrame(frame, false);
            heldWhenClosed = closeHeld();
            window->close();
            hiddenWhenClosed = window && window->isHidden();
        });
        const int status = runEventLoop([&] {
            whileItRuns.start(20);
            commandRunning = true;
            enter(*window, "db 0,ffffff");
            commandRunning = false;
        });

        QCOMPARE(status, 0);
        QVERIFY(heldWhenClosed);
        QVERIFY(hiddenWhenClosed);
        QVERIFY(!window);
        QVERIFY(gone);
        QVERIFY(!gone->commandRunning);
        // The close was under way (asked), and not yet through: the main
        // window hides only once its close has been carried out.
        QCOMPARE(gone->questionsAsked, 1);
        QVERIFY(gone->frameShown);
        QVERIFY(!frame.isVisible());
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // The main window closed during the start-up: while it downloads the
    // program into the program window (the download is stopped), or while
    // a custom window reopened from the saved state still runs its
    // program's long start, a few thousand service calls before it waits
    // for its window (the program is stopped and gets no window).
    // The rest of the start-up is left, and what the last session saved,
    // the custom window's resume entry with it, stays saved.
    void closeDuringTheStartupKeepsTheSavedState_data() {
        QTest::addColumn<int>("during");
        QTest::newRow("the download into the program window") << int(During::Download);
        QTest::newRow("a resumed custom window's long start") << int(During::CustomWindowStart);
    }
    void closeDuringTheStartupKeepsTheSavedState() {
        QFETCH(int, during);
        const bool download = During(during) == During::Download;
        const std::string saved = download ? "41262,41250," : "40623,";
        const auto program = root_.path() / "resumed.p";
        if (!download) writeModule(program, longStartingWindowProgram());
        QVERIFY(writeSettings([&](settings::PrivateProfile& profile) {
            profile.putString("Resume", "WindowID", saved);
            if (!download) profile.putString("Resume", "CustomWindow1File", program.string());
        }));
        auto startup = desktop();
        const auto customWindows = [&startup] {
            int made = 0;
            for (QMdiSubWindow* child : startup->frame()->findChildren<QMdiSubWindow*>())
                for (QObject* object : child->findChildren<QObject*>()) made += object->inherits("customview");
            return made;
        };
        const auto underWay = [&] {
            const auto& core = coreFunctions();
            if (download) return core.LOAD_IsLoading && core.LOAD_IsLoading() != 0;
            return workRunningBelowLoop() && customWindows() > 0;
        };
        QObject counter;
        int goneUnderWork = 0;
        bool starting = false;
        bool heldWhenClosed = false;
        QTimer whileItStarts;
        QObject::connect(&whileItStarts, &QTimer::timeout, [&] {
            if (!startup->frame() || !underWay()) return;
            whileItStarts.stop();
            // A custom window whose program stops before it waits is
            // taken back by its own start, as unmade.
            watchWindows(*startup->frame(), counter, [&starting] { return starting; }, goneUnderWork, "customview");
            picture(*startup->frame(), QStringLiteral("held-close-start-%1.png").arg(during));
            closeFrame(*startup->frame(), download);
            heldWhenClosed = closeHeld();
        });
        whileItStarts.start(1);
        starting = true;
        const int started = startup->InitInstance();
        starting = false;
        QVERIFY2(started == 1, (messages() + startup->steps().failureReason()).c_str());
        whileItStarts.stop();
        QVERIFY(heldWhenClosed);
        QCOMPARE(startup->steps().endedAt(), std::string(download ? "loadProgram" : "resumeWindows"));
        CMainFrame& frame = *startup->frame();
        // The download was stopped as a STOP stops it, without a box, and
        // the main window names no program; the custom window's program,
        // stopped before it waited, got no window.
        if (download) {
            QVERIFY2(!frame.windowTitle().contains(QStringLiteral("first_program.elf")),
                     qPrintable(frame.windowTitle()));
            QCOMPARE(messages(), std::string(kExitQuestion) + "\n");
        }
        QCOMPARE(customWindows(), 0);

        QCOMPARE(runEventLoop({}), 0);
        QCOMPARE(goneUnderWork, 0);
        QCOMPARE(closedAskingOnce(frame), std::string());
        const settings::PrivateProfile profile = savedState();
        QCOMPARE(profile.getString("Resume", "WindowID", ""), saved);
        QCOMPARE(profile.getString("Resume", "CustomWindow1File", ""), download ? std::string() : program.string());
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // A question asked below the held close (here under a long listing), as
    // a program, a script or a command asks it while it winds down, with
    // the real boxes: each ends
    // with the answer the person's Escape gives it, never a consent (OK,
    // Yes) they did not give. A dialog that is not a box ends as rejected.
    // A box that reports a failure is left to the person, who reads it.
    void aQuestionBelowAHeldCloseTakesItsEscapeAnswer_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("personAnswers");
        using ui::Answer;
        using ui::Buttons;
        using ui::Icon;
        QTest::newRow("OK and Cancel") << int(Buttons::OkCancel) << int(Icon::Question) << int(Answer::Cancel) << false;
        QTest::newRow("Yes and No") << int(Buttons::YesNo) << int(Icon::Question) << int(Answer::No) << false;
        QTest::newRow("Yes, No and Cancel") << int(Buttons::YesNoCancel) << int(Icon::Warning) << int(Answer::Cancel)
                                            << false;
        QTest::newRow("OK, telling") << int(Buttons::Ok) << int(Icon::Information) << int(Answer::Ok) << false;
        QTest::newRow("OK, reporting a failure") << int(Buttons::Ok) << int(Icon::Error) << int(Answer::Ok) << true;
        QTest::newRow("a data line") << -1 << 0 << 0 << false;
    }
    void aQuestionBelowAHeldCloseTakesItsEscapeAnswer() {
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(int, expected);
        QFETCH(bool, personAnswers);
        QVERIFY(writeSettings([](settings::PrivateProfile& profile) { profile.putInt("OTHER", "CONF", 0); }));
        std::string why;
        auto startup = started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        ui::installUiServices(std::make_shared<QtUiServices>());
        constexpr const char* kQuestion = "Do you really delete all?";
        Person person;
        person.answers(kQuestion, std::chrono::milliseconds(500), "held-close-failure-box.png");

        bool heldWhenAsked = false;
        std::optional<int> answer;
        std::optional<std::string> line{"not asked"};
        const int status = whileRunning(*window, nullptr, "db 0,ffffff", [&] {
            closeFrame(frame, true);
            heldWhenAsked = closeHeld();
            if (buttons < 0) {
                line = ui::uiServices().readDataLine("Value?");
            } else {
                answer = int(ui::uiServices().messageBox(kQuestion, "Question", ui::Buttons(buttons), ui::Icon(icon)));
            }
        });

        QVERIFY2(status == 0, person.report().c_str());
        QVERIFY(heldWhenAsked);
        QVERIFY2(person.shown().size() == 1, person.report().c_str());
        if (buttons < 0) {
            QCOMPARE(line, std::optional<std::string>());
        } else {
            QCOMPARE(answer, std::optional<int>(expected));
            const Person::Shown* box = person.first(kQuestion);
            QVERIFY(box);
            QCOMPARE(box->answered, personAnswers);
            if (personAnswers) QVERIFY(box->pictured);
        }
        QVERIFY(!frame.isVisible());
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // The close's own saves fail (the settings file has become a folder
    // just before the close): their box waits for the person, whether the
    // close was carried out at once or held under a `wait` first, and the
    // desktop then ends with status 0. The desktop's and the command
    // library's saves both fail on that file: it is named once.
    void aBoxOfTheClosesOwnSavesWaitsForThePerson_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("an idle desktop's close") << false;
        QTest::newRow("a close held under wait") << true;
    }
    void aBoxOfTheClosesOwnSavesWaitsForThePerson() {
        QFETCH(bool, held);
        QVERIFY(writeSettings());
        std::string why;
        auto startup = started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        ui::installUiServices(std::make_shared<QtUiServices>());
        constexpr const char* kSettingsFailed = "Settings could not be saved.";
        constexpr auto kReading = std::chrono::milliseconds(1500);
        Person person;
        person.answers(kExitQuestion, std::chrono::milliseconds(0));
        person.answers(kSettingsFailed, kReading,
                       held ? "held-close-settings-box-wait.png" : "held-close-settings-box-idle.png");
        const auto ini = settings() / "qelvar.ini";
        const auto closeOverAFolder = [&] {
            std::filesystem::remove(ini);
            std::filesystem::create_directory(ini);
            closeFrame(frame, true);
        };
        int status = kNeverEnded;
        if (held) status = whileRunning(*window, "g", "wait", closeOverAFolder);
        else status = runEventLoop(closeOverAFolder);
        std::filesystem::remove_all(ini);

        QCOMPARE(status, 0);
        QVERIFY(!frame.isVisible());
        const Person::Shown* box = person.first(kSettingsFailed);
        QVERIFY2(box, person.report().c_str());
        QVERIFY2(box->answered, person.report().c_str());
        QVERIFY(box->pictured);
        for (const Person::Shown& shown : person.shown()) QVERIFY2(shown.answered, person.report().c_str());
        const auto boxes = std::count_if(person.shown().begin(), person.shown().end(), [](const Person::Shown& shown) {
            return shown.text.rfind(kSettingsFailed, 0) == 0;
        });
        QVERIFY2(boxes == 1, person.report().c_str());
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // A custom window reopened at the start, whose program's handler of the
    // desktop's events runs a system command and notes whether it ran to
    // its end: the exit event's run goes as at any close (nothing asks it to
    // stop) whether the close went through at once or was held under a
    // long listing first.
    void aCustomWindowsExitHandlerRunsToItsEnd_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("an ordinary close") << false;
        QTest::newRow("a close held under a listing") << true;
    }
    void aCustomWindowsExitHandlerRunsToItsEnd() {
        QFETCH(bool, held);
        // The program reports through its file service, which opens files
        // with openat2 (unknown to valgrind): where this process cannot, the
        // case is left before anything starts, whatever the machine's pace.
        if (!openat2Works(root_.path()))
            QSKIP("the program's file service cannot open files in this run (openat2 is refused here)");
        const auto folder = root_.path() / ("custom-" + std::to_string(run_));
        std::filesystem::create_directories(folder);
        const auto program = folder / "exits.p";
        const auto ran = folder / "ran.txt";
        writeModule(program, exitHandlerProgram(ran));
        QVERIFY(writeSettings([&](settings::PrivateProfile& profile) {
            profile.putString("Resume", "WindowID", "40623,");
            profile.putString("Resume", "CustomWindow1File", program.string());
            profile.putString("MacroEngine", "SystemCommands", "sleep");
        }));
        std::string why;
        auto startup = started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        int customWindows = 0;
        for (QObject* object : frame.findChildren<QObject*>()) customWindows += object->inherits("customview");
        QCOMPARE(customWindows, 1);
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        const ScriptConsole& console = window->Model().console();
        // A run for another event first: the program reports, and its
        // report file starts again for the close.
        vqbApp().GetDocument()->UpdateAllViews(nullptr, 1204);
        QVERIFY2(std::filesystem::exists(ran), "the handler's run for another event left no report");
        std::filesystem::remove(ran);

        bool heldWhenClosed = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (!console.busy()) return;
            whileItRuns.stop();
            closeFrame(frame, false);
            heldWhenClosed = closeHeld();
        });
        const int status = runEventLoop([&] {
            if (!held) {
                closeFrame(frame, false);
                return;
            }
            whileItRuns.start(20);
            enter(*window, "db 0,ffffff");
        });

        QCOMPARE(status, 0);
        QCOMPARE(heldWhenClosed, held);
        std::ifstream file(ran);
        std::stringstream runs;
        runs << file.rdbuf();
        // Other events may come between the close and the exit event; the
        // exit event's run is the last, and ends.
        const std::string text = runs.str();
        QVERIFY2(text.size() >= 7 && text.substr(text.size() - 7) == "1028 1\n", text.c_str());
        QCOMPARE(closedAskingOnce(frame), std::string());
        QCOMPARE(savedState().getString("Resume", "CustomWindow1File", ""), program.string());
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // File > Exit while an automation client waits in Wait_run for the
    // running example, over the desktop's own automation server: the
    // client hears its reply or the end of its connection, and the
    // desktop's loop ends.
    void closeDuringAnAutomationClientsWaitRun() {
        QVERIFY(writeSettings());
        std::string why;
        auto startup = started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        namespace a = qel::host::automation;
        a::automationObject().setCommandsReady(startup->steps().commandsStarted());
        std::optional<a::AutomationHost> server;
        server.emplace(vqbApp().ApplicationName(), false);
        QVERIFY(server->listening());
        const auto socket = a::automationSocketPath(vqbApp().ApplicationName(), why);
        QVERIFY2(socket, why.c_str());

        std::atomic<bool> waiting{false};
        std::atomic<int> started{-1};
        std::atomic<int> heard{-1};
        std::atomic<bool> gaveUp{false};
        AutomationClient c(*socket);
        std::thread client([&] {
            if (c.connected()) started = int(c.call("Go_exe", std::chrono::seconds(30)));
            if (started != int(Heard::Reply)) {
                gaveUp = true;
                return;
            }
            waiting = true;
            heard = int(c.call("Wait_run", std::chrono::seconds(30)));
        });
        QObject counter;
        int goneUnderWork = 0;
        watchWindows(frame, counter, [&] { return !waiting || !c.answered(); }, goneUnderWork);
        bool heldWhenClosed = false;
        QTimer whileItWaits;
        QObject::connect(&whileItWaits, &QTimer::timeout, [&] {
            if (gaveUp) QApplication::exit(kNeverEnded);
            if (!waiting || !workRunningBelowLoop()) return;
            whileItWaits.stop();
            picture(frame, QStringLiteral("held-close-automation-wait-run.png"));
            closeFrame(frame, false);
            heldWhenClosed = closeHeld();
        });
        const int status = runEventLoop([&] { whileItWaits.start(20); }, kNeverEnded,
                                        "the desktop's end after File > Exit, a client's Wait_run under way");
        server.reset();
        client.join();

        QCOMPARE(started.load(), int(Heard::Reply));
        QCOMPARE(status, 0);
        QVERIFY(heldWhenClosed);
        QVERIFY2(heard == int(Heard::Reply) || heard == int(Heard::End), "Wait_run's client heard nothing");
        QCOMPARE(goneUnderWork, 0);
        QCOMPARE(closedAskingOnce(frame), std::string());
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

}  // namespace qel::host::test

int main(int argc, char** argv) {
    qel::host::CountingApplication application(argc, argv);
    qel::host::test::HeldClose tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "held_close_test.moc"
