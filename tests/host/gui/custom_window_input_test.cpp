// Keys typed into a custom window while a client's write runs on a slowed
// qelvarsim, over the real start-up and its macro engine: the program's
// handlers may read the target, so the window holds the keys until the
// write has returned, and then every key-down, character and key-up reaches
// the program, in the order they were typed.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/lists/custom_commands.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "platform/window/target_work.h"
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
#include <QTimer>
#include <QTest>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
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
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        const auto macros = desktop_.root() / "macros";
        std::filesystem::create_directories(macros);
        writeKeyProgram(macros / "keys.p");
        // As its item of the Custom Windows menu opens it.
        lists::runCustomWindow((macros / "keys.p").string());
        QTRY_VERIFY2(customView(frame), (desktop_.messages() + scriptOutput(*window)).c_str());
        QWidget* view = customView(frame);
        view->setFocus();

        ClientCall client(*startup);
        QVERIFY2(client.why().empty(), client.why().c_str());
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
        QJsonArray values;
        for (int i = 0; i < kWriteBytes; ++i) values.append(i & 0xFF);
        client.start("Put_Mem_Array", QJsonArray{kWriteAddress, kWriteBytes, 1, values}, std::chrono::seconds(120));
        bool typed = false;
        std::size_t heardDuringWrite = 0;
        QTimer whileItWrites;
        QObject::connect(&whileItWrites, &QTimer::timeout, [&] {
            if (typed || !win::targetTurnHeld()) return;
            typed = true;
            for (int i = 0; i < kKeys; ++i) QTest::keyClick(view, Qt::Key(Qt::Key_A + i % 26));
            heardDuringWrite = heardLines(window->Model().console().lines()).size();
        });
        whileItWrites.start(10);
        QCOMPARE(client.runUntilAnswered(), 0);
        whileItWrites.stop();
        slowed.reset();
        QCOMPARE(client.heard(), helpers::Heard::Reply);
        QVERIFY2(typed, "the write ended before the keys could be typed");
        QCOMPARE(heardDuringWrite, std::size_t(0));
        const std::vector<std::string> expected = heardInOrder();
        QTRY_VERIFY2(heardLines(window->Model().console().lines()).size() == expected.size(),
                     scriptOutput(*window).c_str());
        QVERIFY(heardLines(window->Model().console().lines()) == expected);
        saveMainWindowWith(frame, *window, QStringLiteral("custom-window-keys-after-write.png"));
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runCustomWindowInputTests(int argc, char** argv) {
    CustomWindowInput tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "custom_window_input_test.moc"
