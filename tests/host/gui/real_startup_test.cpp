// The desktop start-up over the built libraries: a definition file naming
// libqelvardll.so, libqelvargui.so and libparlex.so, a profile whose hidden
// settings sheets connect to qelvarsim over TCP, the main frame shown, then
// the shut-down that frees the libraries and lets the link go; a link that
// cannot connect; the program start-up downloads; and the first run with
// the files the build ships.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/instance_guard.h"
#include "host/frame/pump/qt_message_pump.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/commands/command_table.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/src_wnd.h"
#include "host/srcwin/sw_break_form.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "platform/window/message_pump.h"
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/gui_test_runner.h"
#include "tests/support/case_folder.h"
#include "tests/support/desktop_start_files.h"
#include "tests/support/sim_process.h"
#include "tests/support/tcp_listening.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <QTest>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace qel::host::test {
namespace {

using qel::test::builtLibrary;
using qel::test::hexText;

// Whether the library is in the process, asked without loading it.
bool resident(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

}  // namespace

class RealStartup : public QObject {
    Q_OBJECT

private:
    ::qel::test::CaseFolder root_{"qelvar-real-"};
    std::optional<qel::test::SimProcess> sim_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    // Dialogs nobody should see: each one is named and closed, so a start-up
    // that asks a person fails instead of waiting for ever.
    QTimer modalWatch_;
    QStringList modalsClosed_;

    std::string messages() const {
        std::string text;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) text += call.text + "\n";
        return text;
    }

    // Starts qelvarsim and writes the definition file and the product's
    // profile of a start-up that connects to it; the program's folder, empty
    // when the simulator did not start.
    std::filesystem::path startSimulatorAndProfile() {
        std::string why;
        sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        if (!sim_ || !sim_->tcpPort()) {
            qWarning("qelvarsim: %s", sim_ ? sim_->firstLine().c_str() : why.c_str());
            return {};
        }
        const int port = *sim_->tcpPort();

        const auto bin = root_.path() / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "dulo.def")
            << "[GENERAL]\nProductName=qelsim\n[DLLNAME]\nVQBDLL=" << builtLibrary("libqelvardll.so")
            << "\nVQBGUI=" << builtLibrary("libqelvargui.so") << "\nPARLEX=" << builtLibrary("libparlex.so") << "\n";
        const auto mcu = qel::test::writeMcuFile(bin);
        // The product's profile: the link over TCP to the simulator, the
        // settings sheets hidden, and no single-instance lock shared with
        // other test runs.
        std::filesystem::create_directories(settingsFolder());
        settings::PrivateProfile profile(settingsFolder() / "qelsim.ini");
        qel::test::putTcpLink(profile, port, mcu);
        return bin;
    }

    // The per-user settings folder of the test's own XDG_CONFIG_HOME.
    std::filesystem::path settingsFolder() const { return root_.path() / "config" / "qelvar"; }

private slots:
    void init() {
        useOwnUserFolders(root_.path());
        vqbApp().Reset();
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        modalsClosed_.clear();
        modalWatch_.setInterval(20);
        QObject::connect(&modalWatch_, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modalsClosed_ << modal->windowTitle();
                modal->close();
            }
        });
        modalWatch_.start();
    }

    void cleanup() {
        modalWatch_.stop();
        modalWatch_.disconnect();
        sim_.reset();
        vqbApp().Reset();
        ui::installUiServices(nullptr);
    }

    void startUpConnectsTheSimulatorShowsTheFrameAndShutDownFreesAll() {
        const auto bin = startSimulatorAndProfile();
        QVERIFY(!bin.empty());
        const int port = *sim_->tcpPort();

        QElapsedTimer timer;
        timer.start();
        DesktopStartup startup(vqbApp(), (bin / "qelvar").string(), {});
        // Pumping goes through Qt from the first step, the connection's waits
        // included, to the end of the shut-down order.
        QVERIFY(dynamic_cast<QtMessagePump*>(&win::messagePump()));
        QVERIFY2(startup.InitInstance() == 1, (messages() + startup.steps().endedAt()).c_str());
        QVERIFY(startup.frame());
        QVERIFY(QTest::qWaitForWindowExposed(startup.frame()));
        qInfo("start-up over the built libraries to the shown main frame: %lld ms",
              static_cast<long long>(timer.elapsed()));
        QVERIFY2(modalsClosed_.isEmpty(), qPrintable(modalsClosed_.join(", ")));
        QVERIFY2(ui_->callsOf(ui::UiCall::Kind::MessageBox).empty(), messages().c_str());
        QCOMPARE(startup.frame()->windowTitle(), QStringLiteral("qelsim"));

        // The link the target GUI library's start-up opened, as the core
        // names it to the main frame, is held open.
        const char* link = nullptr;
        QCOMPARE(coreFunctions().IN1_GetCommType(&link), 1);
        QVERIFY(link && *link);
        qInfo("link: %s", link);
        QVERIFY(!qel::test::tcpListening(port));

        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(startup.frame()->grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/main-frame-startup.png")));

        std::vector<std::string> freed;
        QCOMPARE(startup.ExitInstance(&freed), 0);
        QVERIFY(!dynamic_cast<QtMessagePump*>(&win::messagePump()));
        QCOMPARE(freed, (std::vector<std::string>{builtLibrary("libqelvargui.so"), builtLibrary("libqelvardll.so"),
                                                  builtLibrary("libparlex.so")}));
        QCOMPARE(vqbApp().GetVqbDllInstance(), nullptr);
        QCOMPARE(vqbApp().GetVqbGuiDllInstance(), nullptr);
        QCOMPARE(vqbApp().GetParlexDllInstance(), nullptr);
        // The target GUI library and the transport are gone. The core stays
        // mapped: the loader keeps the first library that defined libstdc++'s
        // unique symbols, so its objects live to the end of the process.
        QVERIFY(!resident(builtLibrary("libqelvargui.so")));
        QVERIFY(!resident(builtLibrary("libparlex.so")));
        // The simulator takes the next client once the link is let go.
        QVERIFY(qel::test::waitTcpListening(port, std::chrono::seconds(2)));
    }

    // A link to a port where nothing listens: the core cannot connect
    // (16005; nothing said the target is in use), the settings sheet offered
    // again is closed, and start-up ends with a reason for standard error.
    void startUpThatCannotConnectEndsWithItsReason() {
        const auto bin = startSimulatorAndProfile();
        QVERIFY(!bin.empty());
        int unused = 0;
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof address;
            QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0);
            QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0);
            unused = ntohs(address.sin_port);
            ::close(fd);
        }
        settings::PrivateProfile(settingsFolder() / "qelsim.ini").putString("PARLEX", "LANPORT", hexText(unused));

        DesktopStartup startup(vqbApp(), (bin / "qelvar").string(), {});
        QCOMPARE(startup.InitInstance(), 0);
        const std::string shown = messages();
        QVERIFY2(shown.find("Can't connect with the target.") != std::string::npos, shown.c_str());
        QVERIFY2(shown.find("Target is already used.") == std::string::npos, shown.c_str());
        QCOMPARE(startup.steps().endedAt(), std::string("initTargetGui"));
        // The reason names what happened: the link, then the sheet closed.
        const std::string reason = startup.steps().failureReason();
        QVERIFY2(reason.find("no link to the target") != std::string::npos, reason.c_str());
        QVERIFY2(reason.find("error 16005") != std::string::npos, reason.c_str());
        QVERIFY2(reason.find("no MCU file") == std::string::npos, reason.c_str());
        QCOMPARE(startup.ExitInstance(), 0);
    }

    // An MCU file that is not there: start-up ends, and its reason names the
    // file, not a link or a cancelled sheet.
    void startUpWithoutItsMcuFileNamesIt() {
        const auto bin = startSimulatorAndProfile();
        QVERIFY(!bin.empty());
        const auto missing = root_.path() / "no-such.mcu";
        settings::PrivateProfile(settingsFolder() / "qelsim.ini").putString("MCU", "PATH", missing.string());
        DesktopStartup startup(vqbApp(), (bin / "qelvar").string(), {});
        QCOMPARE(startup.InitInstance(), 0);
        QCOMPARE(startup.steps().endedAt(), std::string("initTargetGui"));
        const std::string reason = startup.steps().failureReason();
        QVERIFY2(reason.find("the MCU file \"" + missing.string() + "\" could not be opened") != std::string::npos,
                 reason.c_str());
        QVERIFY2(reason.find("link") == std::string::npos, reason.c_str());
        QCOMPARE(startup.ExitInstance(), 0);
    }

    // The program named on the command line, else the remembered one when
    // the profile asks for it, is downloaded before the windows come back.
    void startUpDownloadsTheProgramItIsGiven_data() {
        QTest::addColumn<bool>("onCommandLine");
        QTest::newRow("-LOAD") << true;
        QTest::newRow("automatic") << false;
    }
    void startUpDownloadsTheProgramItIsGiven() {
        QFETCH(bool, onCommandLine);
        const auto program = buildDuloProgram(root_.path() / "program");
        if (!program) QSKIP("gcc -m32 is not usable here");
        const auto bin = startSimulatorAndProfile();
        QVERIFY(!bin.empty());
        {
            settings::PrivateProfile profile(settingsFolder() / "qelsim.ini");
            profile.putString("OTHER", "FMT", "3");
            profile.putString("OTHER", "OMF", "15");
            profile.putString("OTHER", "AutoLoad", onCommandLine ? "0" : "1");
            profile.putString("OTHER", "LOADFILE", onCommandLine ? "" : program->string());
            profile.putString("OTHER", "LOADMODE", "4");
        }
        DesktopStartup startup(vqbApp(), (bin / "qelvar").string(),
                               onCommandLine ? std::vector<std::string>{"-LOAD", program->string()}
                                             : std::vector<std::string>{});
        QVERIFY2(startup.InitInstance() == 1, (messages() + startup.steps().endedAt()).c_str());
        QVERIFY2(ui_->callsOf(ui::UiCall::Kind::MessageBox).empty(), messages().c_str());
        std::uint32_t address = 0;
        QCOMPARE(coreFunctions().LOAD_SymToVal(1, "dulo_sub", &address), 1);
        QCOMPARE(address, kDuloSub);
        QCOMPARE(startup.ExitInstance(), 0);
    }

    // A second start hands its request over the per-user socket: whatever it
    // asks, the running desktop comes to the front; a program that is not
    // there is not loaded, its sender is told so, and the running desktop's
    // box names it.
    void aSecondStartComesToTheFrontAndItsFailedLoadIsShown() {
        const auto program = buildDuloProgram(root_.path() / "program");
        if (!program) QSKIP("gcc -m32 is not usable here");
        const auto bin = startSimulatorAndProfile();
        QVERIFY(!bin.empty());
        {
            settings::PrivateProfile profile(settingsFolder() / "qelsim.ini");
            profile.putString("OTHER", "FMT", "3");
            profile.putString("OTHER", "OMF", "15");
            profile.putString("OTHER", "LOADMODE", "4");
            profile.putString("INIT", "MULTIBOOT", "0");
        }
        DesktopStartup startup(vqbApp(), (bin / "qelvar").string(), {"-LOAD", program->string()});
        QVERIFY2(startup.InitInstance() == 1, (messages() + startup.steps().endedAt()).c_str());
        QVERIFY(QTest::qWaitForWindowExposed(startup.frame()));
        QVERIFY2(vqbApp().Instance(), "the first start listens for a second");
        QCOMPARE(vqbApp().CountOpenMDIChildFrameByName("CPrgView"), 1);
        const auto folder = InstanceGuard::folderFor(vqbApp().ApplicationName());
        QVERIFY(!folder.empty());
        QWidget elsewhere;
        elsewhere.setWindowTitle("another program");

        struct Case {
            const char* name;
            HandOverRequest request;
            HandOverReply reply;
            std::size_t messages;
        };
        const std::string missing = (root_.path() / "missing.abs").string();
        const Case cases[] = {
            {"a program that is not there", {missing, 0, "", 1}, HandOverReply::CannotOpen, 1},
            {"a source line to edit", {"", 1, (root_.path() / "program" / "prog.c").string(), 3},
             HandOverReply::Taken, 0},
        };
        for (const Case& c : cases) {
            elsewhere.show();
            elsewhere.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
            const std::size_t before = ui_->callsOf(ui::UiCall::Kind::MessageBox).size();
            std::atomic<int> reply{0};
            std::thread second([&] { reply = int(InstanceGuard::handOver(folder, c.request)); });
            QTRY_VERIFY_WITH_TIMEOUT(reply != 0, 5000);
            second.join();
            QCOMPARE(reply.load(), int(c.reply));
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(startup.frame()));
            QVERIFY2(ui_->callsOf(ui::UiCall::Kind::MessageBox).size() == before + c.messages,
                     (std::string(c.name) + ":\n" + messages()).c_str());
            elsewhere.hide();
        }
        const auto shown = ui_->callsOf(ui::UiCall::Kind::MessageBox);
        QCOMPARE(shown.front().text, "ERROR 1551: Can't open the target file\n" + missing + "\n");
        QCOMPARE(startup.ExitInstance(), 0);
    }

    // Start-up's script runs in the script window over the real command
    // language; a command typed there fails with the core's error and stays
    // for correction; the break the script set is a row of the software
    // break window.
    void startupScriptRunsInTheScriptWindow() {
        const auto bin = startSimulatorAndProfile();
        QVERIFY(!bin.empty());
        {
            // No download after the script: it would take the break away.
            settings::PrivateProfile profile(settingsFolder() / "qelsim.ini");
            profile.putString("OTHER", "AutoLoad", "0");
            profile.putString("OTHER", "LOADFILE", "");
        }
        const auto script = root_.path() / "scene.scr";
        std::ofstream(script) << "sb 400\nsb\n";
        DesktopStartup startup(vqbApp(), (bin / "qelvar").string(), {"-SCRI", script.string()});
        QVERIFY2(startup.InitInstance() == 1, (messages() + startup.steps().endedAt()).c_str());
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        const auto output = [window] {
            std::string text;
            for (const auto& line : window->Model().console().lines()) text += line + "\n";
            return text;
        };
        QVERIFY2(output().find("   000400") != std::string::npos, output().c_str());
        QVERIFY(!window->Model().console().scriptOpen());

        CommandEditCtrl* edit = window->CommandEdit();
        QTest::keyClicks(edit, "si 0");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY2(output().find(">si 0\nERROR 2203: Value is under ( 1 ).\n>\n") != std::string::npos,
                 output().c_str());
        QCOMPARE(edit->selectedText(), QStringLiteral("si 0"));
        QVERIFY(window->Model().history().entries().empty());

        // A loop whose body runs a nested script, over the real command
        // language: the nested file's commands run once a pass.
        std::ofstream(root_.path() / "inner.scr") << "sbd 400\n";
        const auto outer = root_.path() / "outer.scr";
        std::ofstream(outer) << "%n=0\nwhile (%n<2)\n%n=%n+1\nscript " << (root_.path() / "inner.scr").string()
                             << "\nendw\nsb\n";
        QCOMPARE(window->Model().open(outer.string()), 1);
        QCOMPARE(window->Model().listing().lines().front(), std::string("%n=0"));
        window->OnCommand(qel::host::script_command::kRun);
        const std::string ran = output();
        std::size_t passes = 0;
        for (auto at = ran.find(">sbd 400"); at != std::string::npos; at = ran.find(">sbd 400", at + 1)) ++passes;
        QVERIFY2(passes == 2, ran.c_str());
        QVERIFY2(ran.find(" * 000400") != std::string::npos, ran.c_str());
        QVERIFY(!window->Model().console().scriptOpen());

        QVERIFY(startup.frame()->router().run(41211));
        auto* breaks = startup.frame()->findChild<CSWBreakFormView*>();
        QVERIFY(breaks);
        QCOMPARE(breaks->List()->count(), 1);
        QCOMPARE(breaks->List()->item(0)->text(), QStringLiteral("* 000400"));
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(startup.frame()->grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/main-frame-script-break.png")));

        // Open windows go while the core is still loaded: their last calls reach it.
        int windowsGone = 0;
        int goneAfterTheCore = 0;
        for (QMdiSubWindow* child : startup.frame()->findChildren<QMdiSubWindow*>()) {
            QObject::connect(child, &QObject::destroyed, [&windowsGone, &goneAfterTheCore] {
                ++windowsGone;
                if (!vqbApp().GetVqbDllInstance()) ++goneAfterTheCore;
            });
        }
        QCOMPARE(startup.ExitInstance(), 0);
        QVERIFY(windowsGone >= 2);
        QCOMPARE(goneAfterTheCore, 0);
    }

    // What a newcomer's first run does: the definition and MCU files the
    // build puts beside the programs, the settings that scripts/run
    // --desktop writes from examples/desktop_settings.ini.in, and the
    // example program built from examples/. Nothing asks a question the
    // settings do not answer.
    void theShippedFilesConnectToTheSimulatorAndLoadTheExample() {
        const auto settings = settingsFolder() / "desktop-run";
        const auto program = settings / "first_program.elf";
        if (!buildExampleProgram(program)) QSKIP("gcc -m32 is not usable here");

        std::string why;
        QVERIFY2(startSimulatorWithSettings(sim_, settings, why), why.c_str());

        DesktopStartup startup(vqbApp(), QELVAR_BIN_DIR "/qelvar", desktopRunArguments(settings, program));
        QVERIFY2(startup.InitInstance() == 1, (messages() + modalsClosed_.join(", ").toStdString() + "\n" + vqbApp().ProfilePath().string() + "\n" +
                                                startup.steps().failureReason())
                                                   .c_str());
        QVERIFY(startup.frame());
        QVERIFY(QTest::qWaitForWindowExposed(startup.frame()));
        QVERIFY2(modalsClosed_.isEmpty(), qPrintable(modalsClosed_.join(", ")));
        QVERIFY2(ui_->callsOf(ui::UiCall::Kind::MessageBox).empty(), messages().c_str());
        QCOMPARE(vqbApp().GetDefFilename(), std::string(QELVAR_BIN_DIR "/dulosim.def"));
        // The program window opened at start-up names the program loaded.
        QCOMPARE(startup.frame()->windowTitle(),
                 QStringLiteral("qelvar [%1]").arg(QString::fromStdString(program.string())));
        QCOMPARE(vqbApp().CountOpenMDIChildFrameByName("CPrgView"), 1);

        // The status bar names the link the core holds and the run state,
        // and shows nothing else while no run was timed.
        const char* link = nullptr;
        QCOMPARE(coreFunctions().IN1_GetCommType(&link), 1);
        QVERIFY(link && *link);
        QStringList panes;
        for (QLabel* label : startup.frame()->statusBar()->findChildren<QLabel*>())
            if (label->isVisibleTo(startup.frame())) panes << label->text();
        QCOMPARE(panes, (QStringList{"Ready", QString::fromUtf8(link), " MCU : STOP "}));

        // The example program is loaded and the target reset: the program
        // counter at the start-up code, where the program window marks it,
        // and the window shows the start-up symbol's source, found where
        // the debugging information names it.
        std::uint32_t address = 0;
        QCOMPARE(coreFunctions().LOAD_SymToVal(1, "main", &address), 1);
        QCOMPARE(address, 0x1001Cu);
        std::uint32_t pc = 0;
        QCOMPARE(coreFunctions().IN1_Get_PC(&pc), 1);
        QCOMPARE(pc, 0x18000u);
        QWidget* found = nullptr;
        QCOMPARE(vqbApp().QueryOpenWindow("CPrgView", 0, &found), 1);
        auto* view = qobject_cast<CPrgView*>(found);
        QVERIFY(view);
        QCOMPARE(view->Model().pc(), 0x18000u);
        QCOMPARE(view->Model().displayMode(), qel::srcwin::kSourceMode);
        QVERIFY(view->Model().file().GetFilePath().ends_with("examples/first_program.c"));
        // The simulator's target needs the program window: neither its title
        // bar nor its system menu offers to close it.
        auto* programFrame = startup.frame()->findChild<CPrgWnd*>();
        QVERIFY(programFrame);
        QVERIFY(!programFrame->windowFlags().testFlag(Qt::WindowSystemMenuHint));
        // The commands are drawn as they apply to a stopped target.
        QVERIFY(startup.frame()->action(kCmdGo)->isEnabled());
        for (std::uint32_t id : {kCmdStop, kCmdCome, kCmdBreak})
            QVERIFY2(!startup.frame()->action(id)->isEnabled(), qPrintable(QString::number(id)));

        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(startup.frame()->grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/first-run.png")));

        // A step from the tool bar moves the mark with the program counter.
        startup.frame()->action(kCmdStep)->trigger();
        QTRY_VERIFY(startup.frame()->action(kCmdGo)->isEnabled() && !startup.frame()->runTimerActive());
        QCOMPARE(coreFunctions().IN1_Get_PC(&pc), 1);
        QVERIFY(pc != 0x18000u);
        QCOMPARE(view->Model().pc(), pc);
        QCOMPARE(startup.ExitInstance(), 0);
    }
};

int runRealStartupTests(int argc, char** argv) {
    RealStartup tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "real_startup_test.moc"
