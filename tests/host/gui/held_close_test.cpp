// The desktop closed while work runs below its event loop, over the real
// start-up, the shipped settings and qelvarsim: a `wait` on the running
// example, a long listing, a script file and a looping macro program run
// from the script window, the start-up's download with the program window
// open, a custom window's program resumed at the start, and an automation
// client's Wait_run over the desktop's socket. The close asks
// the work to stop and is carried out from the application's own event
// loop once the work has returned: the loop ends with status 0, no window
// goes while work runs below, the question is asked once and the settings
// are saved as for any close (a close during the start-up keeps the last
// session's window list).
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/held_close.h"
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
#include "tests/support/desktop_start_files.h"
#include "tests/support/sim_process.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace qel::host::test {
namespace {

// What the event loop gives when the case never ended it.
constexpr int kNeverEnded = 99;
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

// What an automation client heard after its request.
enum class Heard { Reply, End, Nothing };

// One automation client over the desktop's Unix socket: connects, sends
// each request and waits, bounded, for its reply or the connection's end.
class AutomationClient {
public:
    explicit AutomationClient(const std::filesystem::path& socket) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) close();
    }
    ~AutomationClient() { close(); }
    bool connected() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    Heard call(const char* method, std::chrono::milliseconds limit) {
        const int id = nextId_++;
        const QJsonObject request{{"id", id}, {"method", method}, {"params", QJsonArray{}}};
        const std::string frame =
            qel::host::automation::encodeFrame(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
        if (::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) return Heard::End;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (buffer_.size() >= 4) {
                std::uint32_t size = 0;
                for (int i = 0; i < 4; ++i) size = (size << 8) | std::uint8_t(buffer_[std::size_t(i)]);
                if (buffer_.size() < 4 + std::size_t(size)) break;
                const QJsonObject message =
                    QJsonDocument::fromJson(QByteArray::fromStdString(buffer_.substr(4, size))).object();
                buffer_.erase(0, 4 + std::size_t(size));
                if (message.value("id").toInt() == id) return Heard::Reply;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Heard::Nothing;
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, int(left.count())) <= 0) return Heard::Nothing;
            char chunk[4096];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0) return Heard::End;
            buffer_.append(chunk, std::size_t(got));
        }
    }

private:
    int fd_ = -1;
    int nextId_ = 1;
    std::string buffer_;
};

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
                case Work::MacroProgram: enter(*window, "spin"); break;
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
        std::string why;
        auto startup = started(why);
        QVERIFY2(startup, why.c_str());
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

    // The main window closed during the start-up: while it downloads the
    // program into the program window (the download ends and reaches the
    // window), or while a custom window reopened from the saved state still
    // runs its program's long start, a few thousand service calls before
    // it waits for its window (the program is stopped and gets no window).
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
        bool heldWhenClosed = false;
        QTimer whileItStarts;
        QObject::connect(&whileItStarts, &QTimer::timeout, [&] {
            if (!startup->frame() || !underWay()) return;
            whileItStarts.stop();
            std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
            startup->frame()->grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/held-close-start-%1.png").arg(during));
            closeFrame(*startup->frame(), download);
            heldWhenClosed = closeHeld();
        });
        whileItStarts.start(1);
        QVERIFY2(startup->InitInstance() == 1, (messages() + startup->steps().failureReason()).c_str());
        whileItStarts.stop();
        QVERIFY(heldWhenClosed);
        QCOMPARE(startup->steps().endedAt(), std::string(download ? "loadProgram" : "resumeWindows"));
        CMainFrame& frame = *startup->frame();
        // The download finished into the program window, which names it;
        // the custom window's program, stopped before it waited, got none.
        if (download)
            QVERIFY2(frame.windowTitle().contains(QStringLiteral("first_program.elf")), qPrintable(frame.windowTitle()));
        QCOMPARE(customWindows(), 0);
        int goneUnderWork = 0;
        watchWindows(frame, goneUnderWork);

        QCOMPARE(runEventLoop({}), 0);
        QCOMPARE(goneUnderWork, 0);
        QCOMPARE(closedAskingOnce(frame), std::string());
        const settings::PrivateProfile profile = savedState();
        QCOMPARE(profile.getString("Resume", "WindowID", ""), saved);
        QCOMPARE(profile.getString("Resume", "CustomWindow1File", ""), download ? std::string() : program.string());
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
        std::thread client([&] {
            AutomationClient c(*socket);
            if (c.connected()) started = int(c.call("Go_exe", std::chrono::seconds(30)));
            if (started != int(Heard::Reply)) {
                gaveUp = true;
                return;
            }
            waiting = true;
            heard = int(c.call("Wait_run", std::chrono::seconds(30)));
        });
        int goneUnderWork = 0;
        watchWindows(frame, goneUnderWork);
        bool heldWhenClosed = false;
        QTimer whileItWaits;
        QObject::connect(&whileItWaits, &QTimer::timeout, [&] {
            if (gaveUp) QApplication::exit(kNeverEnded);
            if (!waiting || !workRunningBelowLoop()) return;
            whileItWaits.stop();
            std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
            frame.grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/held-close-automation-wait-run.png"));
            closeFrame(frame, false);
            heldWhenClosed = closeHeld();
        });
        const int status = runEventLoop([&] { whileItWaits.start(20); });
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
    QApplication application(argc, argv);
    qel::host::test::HeldClose tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "held_close_test.moc"
