// Keys typed into a custom window while a client's write runs on a slowed
// qelvarsim, over the real start-up and its macro engine: the program's
// handlers may read the target, so the window holds the keys until the
// write has returned, and then every key-down, character and key-up reaches
// the program, in the order they were typed. Past what the window holds, a
// key is refused whole, its key-up with its key-down, and the desktop's
// status bar says why.
#include "addins/macro/window/custom_view_model.h"
#include "addins/macro/window/cw_syscall_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/lists/custom_commands.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/client_call.h"
#include "tests/host/gui/key_program.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QJsonArray>
#include <QMdiArea>
#include <QStatusBar>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {

namespace {

constexpr int kKeys = 120;
// Where the client writes: a block the example program leaves alone.
constexpr int kWriteAddress = 0x1000;
constexpr int kWriteBytes = 2048;

// The keys typed, as the program hears them.
std::vector<std::string> heardInOrder() {
    std::vector<std::string> lines;
    for (int i = 0; i < kKeys; ++i) {
        const int key = 'A' + i % 26;
        lines.push_back("down " + std::to_string(key));
        lines.push_back("char " + std::to_string(key + 0x20));
        lines.push_back("up " + std::to_string(key));
    }
    return lines;
}

QWidget* customView(CMainFrame&) {
    for (QWidget* view : QApplication::allWidgets())
        if (view->inherits("customview")) return view;
    return nullptr;
}

}  // namespace

class CustomWindowInput : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-custom-window-input-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void keysTypedDuringAClientsWriteAllReachTheProgramInOrder() {
        const auto typed = typeDuringAWrite(kKeys, QStringLiteral("custom-window-keys-after-write.png"));
        if (!typed) return;
        QCOMPARE(typed->statusDuringWrite, QString());
        QVERIFY(typed->heard == heardInOrder());
        QCOMPARE(typed->startup->ExitInstance(), 0);
    }

    // Past what the window holds, a key is refused whole: its key-down,
    // character and key-up; the status bar says why.
    void keysPastWhatTheWindowHoldsAreRefusedWithTheirReleases() {
        const int keys = int(qel::macro::window::CustomViewModel::kMaxHeld) / 3 + 40;
        const auto typed = typeDuringAWrite(keys, QStringLiteral("custom-window-keys-refused.png"));
        if (!typed) return;
        QCOMPARE(typed->statusDuringWrite,
                 QString::fromLatin1(qel::macro::window::CustomViewModel::kInputRefusedText));
        // Every key-up the program hears follows its own key-down (the
        // script window keeps the last lines only: those of a key cut at
        // their start are passed over).
        std::vector<std::string> down;
        auto line = std::find_if(typed->heard.begin(), typed->heard.end(),
                                 [](const std::string& l) { return l.rfind("down ", 0) == 0; });
        for (; line != typed->heard.end(); ++line) {
            if (line->rfind("down ", 0) == 0) {
                down.push_back(line->substr(5));
            } else if (line->rfind("up ", 0) == 0) {
                QVERIFY2(!down.empty() && down.back() == line->substr(3), line->c_str());
                down.pop_back();
            }
        }
        QVERIFY(down.empty());
        QCOMPARE(typed->startup->ExitInstance(), 0);
    }

private:
    struct Typed {
        std::unique_ptr<DesktopStartup> startup;
        std::vector<std::string> heard;
        QString statusDuringWrite;
    };

    // Opens the key program's window, types the keys into it while a
    // client's write runs on the slowed simulator, and waits until the
    // program has heard all it will hear, and saves the desktop's picture;
    // nothing when a check failed.
    std::optional<Typed> typeDuringAWrite(int keys, const QString& screenshot) {
        std::string why;
        auto startup = desktop_.startedOnScreen(why);
        [&] { QVERIFY2(startup, why.c_str()); }();
        if (!startup) return std::nullopt;
        CMainFrame& frame = *startup->frame();
        if (!frame.router().run(kCmdScriptWindow)) {
            [] { QFAIL("the desktop did not open its script window"); }();
            return std::nullopt;
        }
        CScrWnd* window = CScrWnd::Current();
        const auto macros = desktop_.root() / "macros";
        std::filesystem::create_directories(macros);
        writeKeyProgram(macros / "keys.p");
        // As its item of the Custom Windows menu opens it.
        lists::runCustomWindow((macros / "keys.p").string());
        if (!QTest::qWaitFor([&] { return customView(frame) != nullptr; })) {
            [&] { QFAIL((desktop_.messages() + scriptOutput(*window)).c_str()); }();
            return std::nullopt;
        }
        QWidget* view = customView(frame);
        view->setFocus();

        ClientCall client(*startup);
        if (!client.why().empty()) {
            [&] { QFAIL(client.why().c_str()); }();
            return std::nullopt;
        }
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
        QJsonArray values;
        for (int i = 0; i < kWriteBytes; ++i) values.append(i & 0xFF);
        client.start("Put_Mem_Array", QJsonArray{kWriteAddress, kWriteBytes, 1, values}, std::chrono::seconds(120));
        bool typed = false;
        std::size_t heardDuringWrite = 0;
        QString status;
        QTimer whileItWrites;
        QObject::connect(&whileItWrites, &QTimer::timeout, [&] {
            if (typed || !win::targetTurnHeld()) return;
            typed = true;
            for (int i = 0; i < keys; ++i) QTest::keyClick(view, Qt::Key(Qt::Key_A + i % 26));
            heardDuringWrite = heardLines(window->Model().console().lines()).size();
            status = frame.statusBar()->currentMessage();
            // The write, which waited below this pump, need not be slow
            // any more.
            slowed.reset();
        });
        whileItWrites.start(10);
        const int answered = client.runUntilAnswered();
        whileItWrites.stop();
        slowed.reset();
        [&] {
            QCOMPARE(answered, 0);
            QCOMPARE(client.heard(), helpers::Heard::Reply);
            QVERIFY2(typed, "the write ended before the keys could be typed");
            QCOMPARE(heardDuringWrite, std::size_t(0));
        }();
        if (QTest::currentTestFailed()) return std::nullopt;
        // All is heard once the window has handed the program every key it
        // held: asked from here, where no delivery is under way.
        const auto* model = static_cast<CCWSysCallView*>(view)->Model();
        const bool delivered = QTest::qWaitFor([&] { return model->heldMessages() == 0; }, 60000);
        [&] {
            QVERIFY2(delivered, qPrintable(QStringLiteral("the window still holds %1 messages after the write")
                                               .arg(model->heldMessages())));
        }();
        if (!delivered) return std::nullopt;
        QApplication::sendPostedEvents();
        saveMainWindowWith(frame, *window, screenshot);
        return Typed{std::move(startup), heardLines(window->Model().console().lines()), status};
    }
};

int runCustomWindowInputTests(int argc, char** argv) {
    CustomWindowInput tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "custom_window_input_test.moc"
