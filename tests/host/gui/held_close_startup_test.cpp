// The desktop closed during its start-up (the download with the program
// window open, a custom window's program resumed at the start), which
// keeps the last session's window list; and a custom window's exit handler,
// which runs to its end whether the close went through at once or was held
// first.
#include "tests/host/gui/held_close_fixture.h"

namespace qel::host::test {

// The main window closed during the start-up: while it downloads the
// program into the program window (the download is stopped), or while
// a custom window reopened from the saved state still runs its
// program's long start, a few thousand service calls before it waits
// for its window (the program is stopped and gets no window).
// The rest of the start-up is left, and what the last session saved,
// the custom window's resume entry with it, stays saved.
void HeldClose::closeDuringTheStartupKeepsTheSavedState_data() {
    QTest::addColumn<int>("during");
    QTest::newRow("the download into the program window") << int(During::Download);
    QTest::newRow("a resumed custom window's long start") << int(During::CustomWindowStart);
}

void HeldClose::closeDuringTheStartupKeepsTheSavedState() {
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

// A custom window reopened at the start, whose program's handler of the
// desktop's events runs a system command and notes whether it ran to
// its end: the exit event's run goes as at any close (nothing asks it to
// stop) whether the close went through at once or was held under a
// long listing first.
void HeldClose::aCustomWindowsExitHandlerRunsToItsEnd_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("an ordinary close") << false;
    QTest::newRow("a close held under a listing") << true;
}

void HeldClose::aCustomWindowsExitHandlerRunsToItsEnd() {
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

}  // namespace qel::host::test
