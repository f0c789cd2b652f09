// The desktop closed while work runs below its event loop: a `wait` on the
// running example, a long listing, a script file and a looping macro
// program run from the script window, and an automation client's Wait_run
// over the desktop's socket. The close asks the work to stop and is carried
// out from the application's own event loop once the work has returned:
// the loop ends with status 0, no window goes before the case's own work
// (its command, the client's call) has returned, the question is asked
// once and the settings are saved as for any close; a window closed under
// the held close goes with the close's carry-out.
#include "tests/host/gui/held_close_fixture.h"

namespace qel::host::test {

void HeldClose::closeWaitsUntilTheWorkBelowItHasReturned_data() {
    QTest::addColumn<int>("work");
    QTest::addColumn<bool>("windowSystem");
    QTest::newRow("wait on the running target") << int(Work::Wait) << true;
    QTest::newRow("a long listing") << int(Work::Listing) << false;
    QTest::newRow("a script file run from the window") << int(Work::ScriptFile) << true;
    QTest::newRow("a looping macro program started by a command") << int(Work::MacroProgram) << false;
}

void HeldClose::closeWaitsUntilTheWorkBelowItHasReturned() {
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
void HeldClose::aWindowClosedUnderItsOwnCommandGoesWhenTheCommandHasReturned() {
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
void HeldClose::aWindowHiddenUnderAHeldCloseGoesWithTheClosesCarryOut() {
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

// File > Exit while an automation client waits in Wait_run for the
// running example, over the desktop's own automation server: the
// client hears its reply or the end of its connection, and the
// desktop's loop ends.
void HeldClose::closeDuringAnAutomationClientsWaitRun() {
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

}  // namespace qel::host::test
