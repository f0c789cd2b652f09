// The desktop closed while work runs below its event loop, over the real
// start-up, the shipped settings and qelvarsim: a `wait` on the running
// example, a long listing, a script file run from the script window, and
// the start-up's download with the program window open. The close asks
// the work to stop and is carried out from the application's own event
// loop once the work has returned: the loop ends with status 0, no window
// goes while work runs below, the question is asked once and the settings
// are saved as for any close (a close during the start-up keeps the last
// session's window list).
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/desktop_start_files.h"
#include "tests/support/sim_process.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace qel::host::test {
namespace {

// What the event loop gives when the case never ended it.
constexpr int kNeverEnded = 99;
constexpr const char* kExitQuestion = "Do you really want to exit?";

enum class Work { Wait, Listing, ScriptFile };

}  // namespace

class HeldClose : public QObject {
    Q_OBJECT

private:
    system::TemporaryFolder root_{"qelvar-held-close-"};
    std::filesystem::path program_;
    std::optional<qel::test::SimProcess> sim_;
    std::shared_ptr<ui::RecordingUiServices> ui_;

    std::filesystem::path settings() const { return root_.path() / "desktop-run"; }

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
        sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        if (!sim_ || !sim_->tcpPort()) return false;
        std::filesystem::create_directories(settings());
        std::ofstream(settings() / "qelvar.ini") << qel::test::desktopRunSettings(QELVAR_BIN_DIR, sim_->firstLine());
        if (saved) {
            settings::PrivateProfile profile(settings() / "qelvar.ini");
            saved(profile);
        }
        return true;
    }

    std::unique_ptr<DesktopStartup> desktop() {
        return std::make_unique<DesktopStartup>(
            vqbApp(), QELVAR_BIN_DIR "/qelvar",
            std::vector<std::string>{"-INITDIR=\"" + settings().string() + "\"", "-LOAD=\"" + program_.string() + "\""});
    }

    // The application's event loop as the program runs it; its status.
    static int runEventLoop(const std::function<void()>& first) {
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QApplication::exit(kNeverEnded); });
        stuck.start(std::chrono::minutes(1));
        if (first) QTimer::singleShot(0, first);
        return QApplication::exec();
    }

    // Counts the windows that go while work still runs below the loop.
    static void watchWindows(CMainFrame& frame, int& goneUnderWork) {
        for (QMdiSubWindow* child : frame.findChildren<QMdiSubWindow*>()) {
            QObject::connect(child, &QObject::destroyed, [&goneUnderWork] {
                if (workRunningBelowLoop()) ++goneUnderWork;
            });
        }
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
        program_ = settings() / "first_program.elf";
        std::filesystem::create_directories(settings());
        const std::string build =
            "'" QELVAR_SOURCE_DIR "/examples/build_first_program.sh' '" + program_.string() + "' 2>/dev/null";
        if (std::system(build.c_str()) != 0) QSKIP("gcc -m32 is not usable here");
    }

    void init() {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root_.path() / "config").string()));
        const auto runtime = root_.path() / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
        vqbApp().Reset();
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
    }
    void closeWaitsUntilTheWorkBelowItHasReturned() {
        QFETCH(int, work);
        QFETCH(bool, windowSystem);
        QVERIFY(writeSettings());
        auto startup = desktop();
        QVERIFY2(startup->InitInstance() == 1, (messages() + startup->steps().failureReason()).c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        const ScriptConsole& console = window->Model().console();
        if (Work(work) == Work::Wait) enter(*window, "g");
        const auto script = root_.path() / "run.scr";
        std::ofstream(script) << "g\nwait\n";

        int goneUnderWork = 0;
        watchWindows(frame, goneUnderWork);
        bool heldWhenClosed = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (!console.busy()) return;
            whileItRuns.stop();
            std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
            frame.grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/held-close-%1.png").arg(work));
            closeFrame(frame, windowSystem);
            heldWhenClosed = closeHeld();
        });
        const int status = runEventLoop([&] {
            whileItRuns.start(20);
            switch (Work(work)) {
                case Work::Wait: enter(*window, "wait"); break;
                case Work::Listing: enter(*window, "db 0,ffffff"); break;
                case Work::ScriptFile:
                    QCOMPARE(window->Model().open(script.string()), 1);
                    window->OnCommand(script_command::kRun);
                    break;
            }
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
        auto startup = desktop();
        QVERIFY2(startup->InitInstance() == 1, (messages() + startup->steps().failureReason()).c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        QPointer<CScrWnd> window = CScrWnd::Current();
        QVERIFY(window);
        int goneUnderWork = 0;
        watchWindows(frame, goneUnderWork);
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
            enter(*window, "db 0,ffff");
        });

        QCOMPARE(status, 0);
        QVERIFY(hiddenWhenClosed);
        QVERIFY(!window);
        QCOMPARE(goneUnderWork, 0);
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // The main window closed while the start-up downloads the program into
    // the program window: the download ends and reaches the window, the
    // rest of the start-up is left, and the windows the last session saved
    // stay saved.
    void closeDuringTheStartupDownloadKeepsTheSavedWindows() {
        const std::string saved = "41262,41250,";
        QVERIFY(writeSettings([&saved](settings::PrivateProfile& profile) {
            profile.putString("Resume", "WindowID", saved);
        }));
        auto startup = desktop();
        bool heldWhenClosed = false;
        QTimer whileItLoads;
        QObject::connect(&whileItLoads, &QTimer::timeout, [&] {
            const auto& core = coreFunctions();
            if (!startup->frame() || !core.LOAD_IsLoading || core.LOAD_IsLoading() == 0) return;
            whileItLoads.stop();
            closeFrame(*startup->frame(), true);
            heldWhenClosed = closeHeld();
        });
        whileItLoads.start(1);
        QVERIFY2(startup->InitInstance() == 1, (messages() + startup->steps().failureReason()).c_str());
        whileItLoads.stop();
        QVERIFY(heldWhenClosed);
        QCOMPARE(startup->steps().endedAt(), std::string("loadProgram"));
        CMainFrame& frame = *startup->frame();
        // The download finished into the program window, which names it.
        QVERIFY2(frame.windowTitle().contains(QStringLiteral("first_program.elf")), qPrintable(frame.windowTitle()));
        int goneUnderWork = 0;
        watchWindows(frame, goneUnderWork);

        QCOMPARE(runEventLoop({}), 0);
        QCOMPARE(goneUnderWork, 0);
        QVERIFY(!frame.isVisible());
        QVERIFY2(questionsAsked() == 1, messages().c_str());
        const settings::PrivateProfile profile(settings() / "qelvar.ini");
        QCOMPARE(profile.getString("Resume", "WindowID", ""), saved);
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

}  // namespace qel::host::test

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    qel::host::test::HeldClose tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "held_close_test.moc"
