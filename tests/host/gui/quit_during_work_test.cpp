// The person quits the desktop (the window system's close or File > Exit,
// then OK on the question) while work runs, over the real start-up, the
// real boxes, the desktop's own automation server and qelvarsim: a client's
// Fill of 1 MiB with unit 4, Put_Mem_Array of 65,535 bytes, Move of 128 KiB
// with unit 2, ReceiveBlock that waits for bytes that never come, Wait_run
// on the running example, LoadFile over a slowed simulator, or a listing
// typed into the script window. The quit ends that work as a STOP does (a
// write says how far it got; the client hears its reply), the settings are
// saved and the desktop's loop ends with status 0. No client's call begins
// once the quit is confirmed: neither one queued behind the work nor one
// that comes while the close is carried out; nor one that comes while the
// question shows, which waits for the answer and runs on Cancel. Under a
// progress box (a client's LoadFile, the person's File > Upload) the
// window system's close asks a question the person can answer, and OK ends
// the work and the desktop.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/automation/automation_host.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/socket_path.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/savefiles/upload_dlg.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "platform/settings/private_profile.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/loop_watchdog.h"
#include "tests/host/gui/many_segments.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace qel::host::test {

// Named apart: the classes of the program are built as one unit.
namespace quit_during_work {

using namespace std::chrono_literals;
using helpers::AutomationClient;
using helpers::Heard;
using helpers::Person;

constexpr const char* kExitQuestion = "Do you really want to exit?";
// Far from the program, its stack and its globals.
constexpr int kArea = 0x300000;
constexpr int kArrayCount = 65535;
constexpr int kFillBytes = 1024 * 1024;
constexpr int kMoveBytes = 128 * 1024;
constexpr int kMoveSource = kArea + 2 * kMoveBytes;
constexpr int kBlockCount = 8192;
constexpr std::uint32_t kWriteStopped = 16390;
constexpr std::uint32_t kReceiveStopped = 16391;
// A load ends on a STOP, or on its progress box's Cancel.
constexpr std::uint32_t kLoadStopped = 16203;
constexpr std::uint32_t kLoadCancelled = 1553;
// Each exchange of the load waits about a tenth of a second.
constexpr auto kLoadLinkRunning = 5ms;
constexpr auto kLoadLinkHeld = 100ms;
// Far beyond what any row takes; a hang is what it catches.
constexpr auto kBound = 60s;

enum class Work { Fill, Array, Move, Block, WaitRun, Load, TypedLine };

const char* name(Work work) {
    switch (work) {
        case Work::Fill: return "Fill";
        case Work::Array: return "Put_Mem_Array";
        case Work::Move: return "Move";
        case Work::Block: return "ReceiveBlock";
        case Work::WaitRun: return "Wait_run";
        case Work::Load: return "LoadFile";
        case Work::TypedLine: return "a typed listing";
    }
    return "";
}

bool byClient(Work work) { return work != Work::TypedLine; }
bool isWrite(Work work) { return work == Work::Fill || work == Work::Array || work == Work::Move; }

// The current error and its first two numbers, as "16390 12 65535".
std::string errorText() {
    const auto& core = coreFunctions();
    if (!core.ERR_GetErrID || !core.ERR_GetErrdata) return "no error functions";
    return std::to_string(core.ERR_GetErrID()) + " " + std::to_string(core.ERR_GetErrdata(0)) + " " +
           std::to_string(core.ERR_GetErrdata(1));
}

class QuitDuringWork : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-quit-during-work-"};
    // A program whose download lasts on a slowed link.
    std::filesystem::path many_;

    QJsonArray params(Work work) const {
        switch (work) {
            case Work::Fill: return {kArea, kFillBytes / 4, 4, 0x44332211};
            case Work::Array: {
                QJsonArray values;
                for (int i = 0; i < kArrayCount; ++i) values.append(i % 255 + 1);
                return {kArea, kArrayCount, 1, values};
            }
            case Work::Move: return {kMoveSource, kMoveBytes / 2, kArea, 2};
            case Work::Block: return {kBlockCount};
            case Work::Load: return {QString::fromStdString(desktop_.program().string()), 4};
            case Work::WaitRun:
            case Work::TypedLine: return {};
        }
        return {};
    }

    // The desktop started and shown, its own automation server listening,
    // and the real boxes in use.
    struct ServedDesktop {
        std::unique_ptr<DesktopStartup> startup;
        std::optional<automation::AutomationHost> server;
        std::filesystem::path socket;
    };
    bool open(ServedDesktop& desktop, std::string& why) {
        desktop.startup = desktop_.started(why);
        if (!desktop.startup) return false;
        CMainFrame& frame = *desktop.startup->frame();
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame)) {
            why = "the main window never showed";
            return false;
        }
        automation::automationObject().setCommandsReady(desktop.startup->steps().commandsStarted());
        desktop.server.emplace(vqbApp().ApplicationName(), false);
        const auto socket = automation::automationSocketPath(vqbApp().ApplicationName(), why);
        if (!desktop.server->listening() || !socket) {
            why = "the automation server does not listen: " + why;
            return false;
        }
        desktop.socket = *socket;
        ui::installUiServices(std::make_shared<QtUiServices>());
        return true;
    }

    // As the window system's close reaches the main window: Qt hands it to
    // no window that a modal window blocks (a close asked from code, by
    // QWindow::close(), would pass); false when it did not reach it.
    static bool closeAsTheWindowSystem(CMainFrame& frame) {
        QWindow* modal = QGuiApplication::modalWindow();
        if (modal && modal != frame.QWidget::windowHandle()) return false;
        frame.QWidget::windowHandle()->close();
        return true;
    }

    static void quitAsAPerson(CMainFrame& frame, bool windowSystem) {
        if (windowSystem) {
            closeAsTheWindowSystem(frame);
            return;
        }
        QAction* exit = menuBarItem(*frame.menuBar(), QStringLiteral("&File"), QStringLiteral("E&xit"));
        if (exit) exit->trigger();
    }

private slots:
    void initTestCase() {
        many_ = desktop_.root() / "many" / "many.elf";
        if (!desktop_.buildProgram() || !buildManySegments(many_)) QSKIP("gcc -m32 is not usable here");
    }
    void init() {
        // The window list the close saves is looked for: none before.
        desktop_.adjustSettings = [](const std::filesystem::path& file) {
            settings::PrivateProfile(file).putString("Resume", "WindowID", "");
        };
        desktop_.begin();
    }
    void cleanup() { desktop_.end(); }

    void aQuitEndsTheWorkUnderWayAndTheDesktop_data() {
        QTest::addColumn<int>("work");
        QTest::addColumn<bool>("windowSystem");
        QTest::addColumn<bool>("fillQueuedBehind");
        QTest::newRow("Fill") << int(Work::Fill) << true << false;
        QTest::newRow("Put_Mem_Array") << int(Work::Array) << false << false;
        QTest::newRow("Move") << int(Work::Move) << true << false;
        QTest::newRow("ReceiveBlock") << int(Work::Block) << false << false;
        QTest::newRow("Wait_run") << int(Work::WaitRun) << true << false;
        QTest::newRow("LoadFile") << int(Work::Load) << false << false;
        QTest::newRow("a typed line") << int(Work::TypedLine) << true << false;
        QTest::newRow("Put_Mem_Array, another client's Fill queued behind it") << int(Work::Array) << true << true;
    }
    void aQuitEndsTheWorkUnderWayAndTheDesktop() {
        QFETCH(int, work);
        QFETCH(bool, windowSystem);
        QFETCH(bool, fillQueuedBehind);
        const Work kind = Work(work);
        ServedDesktop served;
        std::string why;
        QVERIFY2(open(served, why), why.c_str());
        CMainFrame& frame = *served.startup->frame();
        // Only the typed line's row has a script window: its stop would
        // stop the clients' work too.
        CScrWnd* window = nullptr;
        if (kind == Work::TypedLine) {
            QVERIFY(frame.router().run(kCmdScriptWindow));
            window = CScrWnd::Current();
            QVERIFY(window);
        }
        Person person;
        person.answers(kExitQuestion, 0ms, std::string("quit-during-") + QTest::currentDataTag() + ".png");

        std::atomic<bool> sent{false};
        std::atomic<bool> gaveUp{false};
        std::atomic<bool> done{false};
        std::atomic<Heard> heard{Heard::Nothing};
        std::atomic<int> ret{-1};
        std::mutex replyMutex;
        std::string reply;
        std::thread client;
        if (byClient(kind)) {
            const QJsonArray arguments = params(kind);
            client = std::thread([&, arguments] {
                AutomationClient c(served.socket);
                if (!c.connected() || (kind == Work::WaitRun && c.call("Go_exe", 30s) != Heard::Reply)) {
                    gaveUp = true;
                    return;
                }
                sent = true;
                heard = c.call(name(kind), 90s, arguments);
                ret = c.ret();
                const std::lock_guard lock(replyMutex);
                reply = QJsonDocument(c.reply()).toJson(QJsonDocument::Compact).toStdString();
                done = true;
            });
        }
        // Another client's call, sent once the work is under way: it waits
        // behind that work, and must not begin once the quit is confirmed.
        std::atomic<bool> sendBehind{false};
        std::atomic<bool> sentBehind{false};
        std::atomic<Heard> heardBehind{Heard::Nothing};
        std::thread behind;
        if (fillQueuedBehind) {
            behind = std::thread([&] {
                AutomationClient c(served.socket);
                while (!sendBehind && !gaveUp && !done) std::this_thread::sleep_for(1ms);
                if (!sendBehind) return;
                heardBehind = c.call("Fill", 90s, {kArea, kFillBytes / 4, 4, 0x11223344}, [&] { sentBehind = true; });
            });
        }
        std::optional<qel::test::SlowedProcess> slowed;
        if (kind == Work::Load) slowed.emplace(desktop_.simulatorPid(), kLoadLinkRunning, kLoadLinkHeld);

        LoopWatchdog watchdog(kBound, std::string(name(kind)) + " under way, the sign to quit", kNeverEnded);
        const auto underWay = [&] {
            switch (kind) {
                case Work::TypedLine: return window->Model().console().busy();
                case Work::WaitRun: return sent && !done && workRunningBelowLoop();
                default: return sent && !done && win::targetTurnHeld();
            }
        };
        bool quitAsked = false;
        // The work's own error, as it stood when the work returned: the
        // close's own work sets errors of its own after it.
        std::optional<std::string> workError;
        const win::TargetTurnListener workEnds({}, [&] {
            if (quitAsked && !workError) workError = errorText();
        });
        bool heldWhenAnswered = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (gaveUp) QApplication::exit(kNeverEnded);
            if (!underWay()) return;
            if (fillQueuedBehind && !sentBehind) {
                sendBehind = true;
                return;
            }
            whileItRuns.stop();
            watchdog.waitingFor("the exit question and its OK, the quit asked during " + std::string(name(kind)));
            quitAsked = true;
            quitAsAPerson(frame, windowSystem);
            heldWhenAnswered = closeHeld();
            slowed.reset();
            watchdog.waitingFor("the desktop's end after OK on the exit question, asked during " +
                                std::string(name(kind)));
        });
        QTimer::singleShot(0, [&] {
            whileItRuns.start(5);
            if (kind == Work::TypedLine) {
                QTest::keyClicks(window->CommandEdit(), "db 0,ffffff");
                QTest::keyClick(window->CommandEdit(), Qt::Key_Return);
            }
        });
        const int status = QApplication::exec();
        watchdog.waitingFor("the client's thread after the desktop's end");
        slowed.reset();
        served.server.reset();
        if (client.joinable()) client.join();
        if (behind.joinable()) behind.join();

        QVERIFY2(!gaveUp, "the client could not start its call");
        QVERIFY2(quitAsked, "the work was never seen under way");
        QCOMPARE(status, 0);
        QVERIFY2(heldWhenAnswered, "the work had ended before the quit was answered");
        const Person::Shown* question = person.first(kExitQuestion);
        QVERIFY2(question && question->answered, person.report().c_str());
        QVERIFY(!frame.isVisible());
        const std::string windows = settings::PrivateProfile(desktop_.settings() / "qelvar.ini")
                                        .getString("Resume", "WindowID", "");
        QVERIFY2(windows.find("41250,") != std::string::npos, ("saved window list: " + windows).c_str());

        const std::string error = workError.value_or("none: the work's turn never ended after the quit");
        const std::string said = name(kind) + std::string(" answered ") + reply + ", its error " + error;
        if (isWrite(kind)) {
            QVERIFY2(heard == Heard::Reply && ret == 0, said.c_str());
            const std::uint32_t total = kind == Work::Array  ? kArrayCount
                                        : kind == Work::Fill ? kFillBytes
                                                             : kMoveBytes;
            std::istringstream fields(error);
            std::uint32_t code = 0;
            std::uint32_t done = 0;
            std::uint32_t asked = 0;
            fields >> code >> done >> asked;
            QVERIFY2(code == kWriteStopped && asked == total && done < total, said.c_str());
        } else if (kind == Work::Block) {
            QVERIFY2(heard == Heard::Reply && ret == 0, said.c_str());
            QVERIFY2(error.rfind(std::to_string(kReceiveStopped) + " ", 0) == 0, said.c_str());
        } else if (kind == Work::Load) {
            QVERIFY2(heard == Heard::Reply && ret == 0, said.c_str());
            QVERIFY2(error.rfind(std::to_string(kLoadStopped) + " ", 0) == 0 ||
                         error.rfind(std::to_string(kLoadCancelled) + " ", 0) == 0,
                     said.c_str());
        }
        if (fillQueuedBehind)
            QVERIFY2(heardBehind == Heard::End, "the Fill queued behind the work was answered: it ran after the quit");
        if (kind == Work::WaitRun) {
            QVERIFY2(heard != Heard::Nothing, "Wait_run's client heard nothing");
        }
        QCOMPARE(served.startup->ExitInstance(), 0);
    }

    // While the exit question shows (the window system's close or File >
    // Exit), a client sends a long write; once the desktop has read it, the
    // person answers: Return (OK) ends the desktop without the write ever
    // beginning (its client hears the connection end); Cancel lets it begin
    // then, and it answers as usual.
    void aCallSentWhileTheQuestionShowsWaitsForTheAnswer_data() {
        QTest::addColumn<int>("work");
        QTest::addColumn<bool>("windowSystem");
        QTest::addColumn<bool>("ok");
        QTest::newRow("Fill, the window system's close, Return") << int(Work::Fill) << true << true;
        QTest::newRow("Put_Mem_Array, File > Exit, Return") << int(Work::Array) << false << true;
        // Answered Cancel, the call runs whole: a short copy.
        QTest::newRow("Move of 4 KiB, the window system's close, Cancel") << int(Work::Move) << true << false;
    }
    void aCallSentWhileTheQuestionShowsWaitsForTheAnswer() {
        QFETCH(int, work);
        QFETCH(bool, windowSystem);
        QFETCH(bool, ok);
        const Work kind = Work(work);
        ServedDesktop served;
        std::string why;
        QVERIFY2(open(served, why), why.c_str());
        CMainFrame& frame = *served.startup->frame();

        std::atomic<bool> ready{false};
        std::atomic<bool> send{false};
        std::atomic<bool> sent{false};
        std::atomic<bool> read{false};
        std::atomic<bool> done{false};
        std::atomic<Heard> heard{Heard::Nothing};
        std::atomic<int> ret{-1};
        const QJsonArray arguments = ok ? params(kind) : QJsonArray{kMoveSource, 2048, kArea, 2};
        std::thread client([&] {
            AutomationClient c(served.socket);
            ready = c.connected();
            while (ready && !send) std::this_thread::sleep_for(1ms);
            if (!ready) return;
            heard = c.call(name(kind), 90s, arguments, [&] {
                sent = true;
                // Bounded: the desktop reads what waits on its socket at its
                // next turn.
                const auto until = std::chrono::steady_clock::now() + 20s;
                while (!c.requestRead() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(1ms);
                read = c.requestRead();
            });
            ret = c.ret();
            done = true;
        });

        LoopWatchdog watchdog(kBound, "the exit question", kNeverEnded);
        enum class Step { Quit, Question, Answer, Answered };
        Step step = Step::Quit;
        QPointer<QMessageBox> question;
        QElapsedTimer questionShown;
        bool questionTookInput = false;
        bool workBegunWhenAnswered = false;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            switch (step) {
                case Step::Quit:
                    if (!ready) return;
                    step = Step::Question;
                    // From an event of its own: the question's loop runs
                    // inside it, and a timer never fires inside its own
                    // handler.
                    QTimer::singleShot(0, &frame, [&] { quitAsAPerson(frame, windowSystem); });
                    return;
                case Step::Question:
                    question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!question || question->text() != QLatin1String(kExitQuestion)) return;
                    watchdog.waitingFor(std::string(name(kind)) + " read by the desktop while the question shows");
                    send = true;
                    step = Step::Answer;
                    return;
                case Step::Answer:
                    if (!read || !question) return;
                    // As above: the box the keys reach, within a bound.
                    if (!questionShown.isValid()) questionShown.start();
                    if (QGuiApplication::focusWindow() != question->windowHandle() && !questionShown.hasExpired(5000))
                        return;
                    step = Step::Answered;
                    workBegunWhenAnswered = win::targetTurnHeld() || done;
                    questionTookInput = question->isEnabled() && QGuiApplication::focusWindow() == question->windowHandle();
                    watchdog.waitingFor((ok ? "the desktop's end after Return on the exit question"
                                            : std::string(name(kind)) + "'s answer after Cancel on the exit question") +
                                        (workBegunWhenAnswered ? std::string(", ") + name(kind) +
                                                                     " having begun under the question"
                                                               : std::string()));
                    if (ok) {
                        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
                    } else {
                        QTest::mouseClick(question->button(QMessageBox::Cancel), Qt::LeftButton);
                    }
                    return;
                case Step::Answered:
                    if (!ok && done) QApplication::exit(0);
                    return;
            }
        });
        person.start(5);
        const int status = QApplication::exec();
        person.stop();
        watchdog.waitingFor("the client's thread after the desktop's end");
        send = true;
        served.server.reset();
        client.join();

        QVERIFY2(ready, "the client could not connect");
        QVERIFY2(sent && read, "the desktop never read the call sent while the question showed");
        QCOMPARE(status, 0);
        QVERIFY2(!workBegunWhenAnswered,
                 (std::string(name(kind)) + " began while the question showed, above the question's own loop").c_str());
        QVERIFY2(questionTookInput, "the question was not the window the keys reach");
        if (ok) {
            QVERIFY(!frame.isVisible());
            QVERIFY2(heard == Heard::End, (std::string(name(kind)) + " was answered: it ran under the quit").c_str());
        } else {
            QVERIFY(frame.isVisible());
            QVERIFY2(heard == Heard::Reply && ret == 1,
                     (std::string(name(kind)) + " did not run after Cancel: ret " + std::to_string(ret)).c_str());
        }
        QCOMPARE(served.startup->ExitInstance(), 0);
    }

    // A close through the window system while a progress box shows: a
    // client's LoadFile of a program long to download, or the person's File
    // > Upload, each on a slowed link. The close reaches the main window
    // under both boxes; its question takes the person's Return, which ends
    // the work (the load with 16203) and the desktop, with status 0.
    void aCloseUnderAProgressBoxIsAnswered_data() {
        QTest::addColumn<bool>("upload");
        QTest::newRow("a client's LoadFile") << false;
        QTest::newRow("the person's File > Upload") << true;
    }
    void aCloseUnderAProgressBoxIsAnswered() {
        QFETCH(bool, upload);
        ServedDesktop served;
        std::string why;
        QVERIFY2(open(served, why), why.c_str());
        CMainFrame& frame = *served.startup->frame();
        const auto uploadFile = desktop_.root() / "upload.mot";
        std::filesystem::remove(uploadFile);

        std::atomic<bool> gaveUp{false};
        std::atomic<bool> loadSent{false};
        std::atomic<Heard> heard{Heard::Nothing};
        std::atomic<int> ret{-1};
        std::thread client;
        if (!upload) {
            const QJsonArray arguments{QString::fromStdString(many_.string()), 4};
            client = std::thread([&, arguments] {
                AutomationClient c(served.socket);
                if (!c.connected()) {
                    gaveUp = true;
                    return;
                }
                heard = c.call("LoadFile", 120s, arguments, [&] { loadSent = true; });
                ret = c.ret();
            });
        }
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);

        LoopWatchdog watchdog(kBound, upload ? "the Upload dialog" : "the load's progress box", kNeverEnded);
        enum class Step { Begin, UploadDialog, Progress, Question, Answered };
        Step step = Step::Begin;
        const QString boxTitle = upload ? QStringLiteral("Upload Motorola File") : QStringLiteral("Loading program");
        const auto progressBox = [&]() -> QProgressDialog* {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QProgressDialog*>(window);
                if (box && box->isVisible() && box->windowTitle() == boxTitle) return box;
            }
            return nullptr;
        };
        bool closeReached = false;
        bool questionTookInput = false;
        QPointer<QMessageBox> lost;
        bool questionOverTheBox = false;
        QElapsedTimer questionShown;
        std::optional<int> errorAtWorkEnd;
        const win::TargetTurnListener workEnds({}, [&] {
            if (step == Step::Answered && !errorAtWorkEnd && coreFunctions().ERR_GetErrID)
                errorAtWorkEnd = int(coreFunctions().ERR_GetErrID());
        });
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (gaveUp) QApplication::exit(kNeverEnded);
            switch (step) {
                case Step::Begin:
                    step = upload ? Step::UploadDialog : Step::Progress;
                    if (upload) {
                        QAction* item = menuBarItem(*frame.menuBar(), QStringLiteral("&File"), QStringLiteral("&Upload"));
                        QVERIFY(item);
                        // The dialog's loop runs inside the command.
                        QTimer::singleShot(0, item, [item] { item->trigger(); });
                    }
                    return;
                case Step::UploadDialog: {
                    auto* dialog = qobject_cast<CUploadDlg*>(QApplication::activeModalWidget());
                    if (!dialog) return;
                    dialog->StartBox()->setEditText(QStringLiteral("300000"));
                    dialog->EndBox()->setEditText(QStringLiteral("33FFFF"));
                    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    auto* buttons = dialog->findChild<QDialogButtonBox*>();
                    QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
                    QVERIFY(fileName && save);
                    fileName->setText(QString::fromStdString(uploadFile.string()));
                    if (!save->isEnabled()) return;
                    step = Step::Progress;
                    watchdog.waitingFor("the upload's progress box");
                    // From an event of its own, as any click that may run
                    // work inside it.
                    QTimer::singleShot(0, save, [save] { QTest::mouseClick(save, Qt::LeftButton); });
                    return;
                }
                case Step::Progress: {
                    QProgressDialog* box = progressBox();
                    auto* bar = box ? box->findChild<QProgressBar*>() : nullptr;
                    if (!bar || bar->value() <= 0) return;
                    step = Step::Question;
                    watchdog.waitingFor("the exit question over the progress box");
                    closeReached = !QGuiApplication::modalWindow();
                    if (closeReached) {
                        QTimer::singleShot(0, &frame, [&] { closeAsTheWindowSystem(frame); });
                        return;
                    }
                    // Nothing to answer: the person cancels instead, and the
                    // case ends saying so.
                    if (auto* cancel = box->findChild<QPushButton*>()) QTest::mouseClick(cancel, Qt::LeftButton);
                    QApplication::exit(kNeverEnded);
                    return;
                }
                case Step::Question: {
                    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!question || question->text() != QLatin1String(kExitQuestion)) return;
                    // The box just shown becomes the window the keys reach
                    // (the window system's activation comes after the show),
                    // within a bound.
                    if (!questionShown.isValid()) questionShown.start();
                    const bool active = QGuiApplication::focusWindow() == question->windowHandle();
                    if (!active && !questionShown.hasExpired(5000)) return;
                    step = Step::Answered;
                    // A window of the progress box's, which the window system
                    // stacks over it, and the window the keys reach.
                    QProgressDialog* box = progressBox();
                    questionOverTheBox = box && question->windowHandle()->transientParent() == box->windowHandle();
                    questionTookInput = question->isEnabled() && active;
                    watchdog.waitingFor("the desktop's end after Return on the exit question over the progress box");
                    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
                    if (questionTookInput) return;
                    // Lost: the work runs to its end, after which the
                    // question can be answered, and the case ends saying so.
                    lost = question;
                    slowed.reset();
                    return;
                }
                case Step::Answered:
                    if (lost && lost->isEnabled()) lost->button(QMessageBox::Ok)->click();
                    return;
            }
        });
        person.start(5);
        const int status = QApplication::exec();
        person.stop();
        slowed.reset();
        watchdog.waitingFor("the client's thread after the desktop's end");
        served.server.reset();
        if (client.joinable()) client.join();

        QVERIFY2(!gaveUp, "the client could not connect");
        QVERIFY2(closeReached, "the window system's close never reached the main window under the progress box");
        QVERIFY2(questionOverTheBox, "the exit question came under the progress box, a window of the main window's");
        QVERIFY2(questionTookInput, "the exit question came greyed, or where the keys do not reach it");
        QCOMPARE(status, 0);
        QVERIFY(!frame.isVisible());
        if (!upload) {
            QVERIFY2(heard == Heard::Reply && ret == 0, "LoadFile was not answered as stopped");
            QCOMPARE(errorAtWorkEnd.value_or(0), int(kLoadStopped));
        }
        QCOMPARE(served.startup->ExitInstance(), 0);
    }

    // A client's call that reaches the desktop while its close is carried
    // out (as its windows go), nothing else under way: a Wait_run on the
    // running example, which only the target, the client or the close
    // would end, or a Fill. It never begins: the loop ends with status 0
    // and the client hears its connection end.
    void aCallThatComesWhileTheDesktopClosesNeverBegins_data() {
        QTest::addColumn<int>("work");
        QTest::newRow("Wait_run") << int(Work::WaitRun);
        QTest::newRow("Fill") << int(Work::Fill);
    }
    void aCallThatComesWhileTheDesktopClosesNeverBegins() {
        QFETCH(int, work);
        const Work kind = Work(work);
        ServedDesktop served;
        std::string why;
        QVERIFY2(open(served, why), why.c_str());
        CMainFrame& frame = *served.startup->frame();
        Person person;
        person.answers(kExitQuestion, 0ms);

        std::atomic<bool> ready{false};
        std::atomic<bool> gaveUp{false};
        std::atomic<bool> send{false};
        std::atomic<bool> sent{false};
        std::atomic<Heard> heard{Heard::Nothing};
        const QJsonArray arguments = params(kind);
        std::thread client([&] {
            AutomationClient c(served.socket);
            if (!c.connected() || (kind == Work::WaitRun && c.call("Go_exe", 30s) != Heard::Reply)) {
                gaveUp = true;
                return;
            }
            ready = true;
            while (!send) std::this_thread::sleep_for(1ms);
            heard = c.call(name(kind), 90s, arguments, [&] { sent = true; });
        });

        LoopWatchdog watchdog(kBound, "the client's Go_exe, the sign to quit", kNeverEnded);
        bool sentAsTheWindowsWent = false;
        QObject watcher;
        QTimer idle;
        QObject::connect(&idle, &QTimer::timeout, [&] {
            if (gaveUp) QApplication::exit(kNeverEnded);
            if (!ready) return;
            idle.stop();
            for (QMdiSubWindow* child : frame.mdiArea()->subWindowList()) {
                QObject::connect(child, &QObject::destroyed, &watcher, [&] {
                    if (send) return;
                    send = true;
                    const auto until = std::chrono::steady_clock::now() + 10s;
                    while (!sent && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
                    sentAsTheWindowsWent = sent;
                });
            }
            watchdog.waitingFor("the desktop's end after OK on the exit question, " + std::string(name(kind)) +
                                " sent as its windows went");
            quitAsAPerson(frame, true);
        });
        idle.start(5);
        const int status = QApplication::exec();
        watchdog.waitingFor("the client's thread after the desktop's end");
        send = true;
        served.server.reset();
        client.join();

        QVERIFY2(!gaveUp, "the client could not start the target");
        QCOMPARE(status, 0);
        QVERIFY2(sentAsTheWindowsWent, "the call was not sent while the windows went");
        QVERIFY2(heard == Heard::End, (std::string(name(kind)) + " was answered: it began after the close").c_str());
        QCOMPARE(served.startup->ExitInstance(), 0);
    }
};

}  // namespace quit_during_work

int runQuitDuringWorkTests(int argc, char** argv) {
    quit_during_work::QuitDuringWork tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "quit_during_work_test.moc"
