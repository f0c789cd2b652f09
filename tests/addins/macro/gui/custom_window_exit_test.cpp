// The desktop closed while a handler of a custom window's program runs: a
// handler that loops, one that waits in its dialog, a timer's handler, and
// one whose quit command closes the desktop while it goes on. The
// application's own event loop runs each case, as the program runs it, and
// must end with status 0; the window is saved and gone, its program
// stopped and released.
#include "addins/macro/api/ybengine.h"
#include "addins/macro/library/macro_library.h"
#include "addins/macro/window/customview.h"
#include "addins/macro/window/customwnd.h"
#include "addins/macro/window/window_tables.h"
#include "custom_window_desktop_fixture.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/pump/qt_message_pump.h"
#include "host/srcwin/command_data_dlg.h"
#include "host/srcwin/scri_functions.h"
#include "platform/module/module.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/host/gui/loop_watchdog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

namespace qel::test::macro {
namespace {

namespace w = qel::macro::window;

constexpr std::uint32_t kInputDialog = 228;
constexpr std::uint32_t kSetVScrollRange = 223;
constexpr std::uint32_t kSetTimer = 306;
// What the event loop gives when the case never closed the desktop.
constexpr int kNeverClosed = 99;
// Far beyond what a case takes, even under a memory checker; a hang is what
// it catches. Cut to what the test's ctest limit leaves.
constexpr std::chrono::minutes kLoopBound{2};

enum class Closing { FileExit, WindowSystem, ByTheProgram };

// What sets the handler going; none where the program's own timer or its
// first paint does.
using Start = std::function<void(customview&)>;

struct ExitCase {
    const char* name;
    std::vector<HandlerSpec> handlers;
    Start start;
    Closing closing;
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

std::vector<HandlerSpec> withHandler(std::uint32_t code, std::vector<ServiceCallSpec> calls, bool loops) {
    std::vector<HandlerSpec> handlers = listeners();
    handlers[code].calls = std::move(calls);
    handlers[code].loops = loops;
    return handlers;
}

std::vector<ExitCase> exitCases() {
    const auto loopingOn = [](std::uint32_t code) { return withHandler(code, {}, true); };
    const Start stopEvent = [](customview& view) { view.OnUpdate(nullptr, 1002, nullptr); };
    std::vector<HandlerSpec> timer = loopingOn(w::kMsgTimer);
    timer[w::kMsgCreate].calls = {svc(kSetTimer, {7u, 10u})};
    std::vector<HandlerSpec> scroll = loopingOn(w::kMsgVScroll);
    scroll[w::kMsgCreate].calls = {svc(kSetVScrollRange, {0u, 10u})};
    return {
        {"FileExitUnderALoopingHandler", loopingOn(w::kMsgHostEvent), stopEvent, Closing::FileExit},
        {"WindowSystemCloseUnderALoopingHandler", loopingOn(w::kMsgHostEvent), stopEvent, Closing::WindowSystem},
        {"FileExitUnderAHandlerInItsDialog",
         withHandler(w::kMsgHostEvent, {svc(kInputDialog, {std::string("Value?"), At{"buffer"}})}, false), stopEvent,
         Closing::FileExit},
        {"FileExitUnderATimerHandler", timer, {}, Closing::FileExit},
        {"FileExitUnderAPaintHandler", loopingOn(w::kMsgDraw), {}, Closing::FileExit},
        {"FileExitUnderAKeyHandler", loopingOn(w::kMsgKeyDown),
         [](customview& view) { QTest::keyPress(&view, Qt::Key_F5); }, Closing::FileExit},
        {"FileExitUnderAMouseHandler", loopingOn(w::kMsgLButtonDown),
         [](customview& view) { QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(20, 20)); },
         Closing::FileExit},
        {"FileExitUnderAScrollHandler", scroll,
         [](customview& view) { view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
         Closing::FileExit},
        {"QuitCommandFromALoopingHandler",
         withHandler(w::kMsgHostEvent, {{SYSCOM, 0, {std::string("quit")}}}, true), stopEvent,
         Closing::ByTheProgram},
    };
}

class CustomWindowExit : public testing::TestWithParam<ExitCase> {
protected:
    void SetUp() override {
        const auto unstarted = startApplication(folder_.path() / "qelvar.ini");
        ASSERT_FALSE(unstarted) << *unstarted;
        // The tool-bar layout the close keeps goes into the test's folder.
        configHome_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((folder_.path() / "config").string()));
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        vqbApp().CreateWindowTemplates();
        pump_ = std::make_unique<host::QtMessagePump>();
        // With no other installed, the main window's own Qt dialogs ask the
        // program's questions, as on the desktop.
        vqbApp().SetPromptPort(nullptr);
        main_ = std::make_unique<host::CMainFrame>();
        main_->resize(720, 480);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        ASSERT_EQ(InitializeMDIChildFrame(), 1);
    }

    void TearDown() override {
        main_.reset();
        pump_.reset();
        vqbApp().Reset();
        ui::installUiServices(nullptr);
        qputenv("XDG_CONFIG_HOME", configHome_);
    }

    QMdiArea* area() const { return qobject_cast<QMdiArea*>(main_->centralWidget()); }

    customview* open(const std::string& file) {
        LoadMacroFile(file.c_str());
        const auto frames = area()->subWindowList();
        auto* frame = frames.isEmpty() ? nullptr : qobject_cast<CVqbCoreWnd*>(frames.last());
        return frame ? qobject_cast<customview*>(frame->View()) : nullptr;
    }

    // The application's event loop, as the program runs it, with `start`
    // as its first event; its status. Bounded within the test's own limit:
    // a close that never ends the loop is told as `waitingFor`.
    static int runEventLoop(const std::string& waitingFor, const std::function<void()>& start) {
        return qel::host::test::runBoundedLoop(kLoopBound, waitingFor, kNeverClosed, start);
    }

    void closeDesktop(Closing how) {
        if (how == Closing::FileExit) main_->action(host::kCmdExit)->trigger();
        if (how == Closing::WindowSystem) main_->QWidget::windowHandle()->close();
    }

    system::TemporaryFolder folder_{"custom-window-exit"};
    QByteArray configHome_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::unique_ptr<host::QtMessagePump> pump_;
    std::unique_ptr<host::CMainFrame> main_;
};

TEST_P(CustomWindowExit, StopsTheHandlerSavesTheWindowAndEnds) {
    const ExitCase& c = GetParam();
    if (c.closing == Closing::ByTheProgram) {
        // Its command lines run in the script window; the quit asks there.
        using Init = int (*)();
        const auto init = reinterpret_cast<Init>(module::findEntryPoint(vqbApp().GetVqbGuiDllInstance(), "CMD_Init"));
        ASSERT_TRUE(init && init() == 1);
        main_->router().run(host::kCmdScriptWindow);
        ASSERT_NE(GetScrWnd(), nullptr);
    }
    const std::string file = writeProgram(folder_.path() / "program.p", WindowProgram({}, c.handlers));
    const QPointer<customview> view = open(file);
    ASSERT_FALSE(view.isNull());
    const QPointer<QWidget> frame = view->Frame();

    // Once the handler runs, the desktop is closed from outside it, or the
    // person answers the quit command's question.
    bool closedUnderTheHandler = false;
    QTimer whileItRuns;
    QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
        if (!view || !view->Model() || !view->Model()->handlerBusy()) return;
        auto* asked = qobject_cast<CCommandDataDlg*>(QApplication::activeModalWidget());
        if (c.closing == Closing::ByTheProgram && !asked) return;
        whileItRuns.stop();
        closedUnderTheHandler = true;
        screenshot(*main_, std::string("custom-window-exit-") + c.name + ".png");
        if (asked) {
            QTest::keyClicks(asked->Edit(), "y");
            QTest::keyClick(asked->Edit(), Qt::Key_Return);
        }
        closeDesktop(c.closing);
    });
    // The close's own work runs the exit event's handlers as any close
    // does: one that asks (as the handler in its dialog asks at every
    // event) waits for the person, who cancels it.
    int answeredWhileCarriedOut = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (host::desktopClose() != host::DesktopClose::CarryingOut) return;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            ++answeredWhileCarriedOut;
            dialog->reject();
        }
    });
    const int status = runEventLoop(std::string("the handler of ") + c.name +
                                        " under way, the desktop closed under it and its loop's end",
                                    [&] {
        whileItRuns.start(5);
        person.start(20);
        if (c.start && view) c.start(*view);
    });

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(closedUnderTheHandler);
    // Only the program left running (its dialog ended by the held close)
    // hears the exit event; the looping ones were stopped.
    EXPECT_EQ(answeredWhileCarriedOut, std::string(c.name) == "FileExitUnderAHandlerInItsDialog" ? 1 : 0);
    EXPECT_FALSE(main_->isVisible());
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    EXPECT_EQ(qel::macro::macroLibrary().engines().liveEngines(), 0u);
    const settings::PrivateProfile profile(vqbApp().ProfilePath());
    EXPECT_EQ(profile.getString("Resume", "CustomWindow1File", ""), file);
    EXPECT_NE(profile.getString("Resume", "WindowID", "").find("40623,"), std::string::npos);
    // The person was asked to confirm, unless the quit command asked.
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    const bool confirmed = !boxes.empty() && boxes.front().text == "Do you really want to exit?";
    EXPECT_EQ(confirmed, c.closing != Closing::ByTheProgram);
}

// A quit whose close is refused (Cancel for a changed source) leaves no
// quit behind: a custom window's close under its running handler is then
// refused as at any other time, and its program goes on.
using CustomWindowRefusedQuit = CustomWindowExit;

TEST_F(CustomWindowRefusedQuit, LeavesNoQuitAndTheHandlersWindowRefusesItsClose) {
    main_->setChangedSources([] { return std::vector<host::ChangedSource>{{"edited.c", {}, {}}}; });
    ui_->queueAnswer(ui::Answer::Cancel);
    // As the quit command closes the desktop.
    vqbApp().SetQuitFlag(1);
    main_->close();
    EXPECT_TRUE(main_->isVisible());
    EXPECT_EQ(vqbApp().GetQuitFlag(), 0);
    main_->setChangedSources({});

    const std::string file =
        writeProgram(folder_.path() / "program.p", WindowProgram({}, withHandler(w::kMsgHostEvent, {}, true)));
    const QPointer<customview> view = open(file);
    ASSERT_FALSE(view.isNull());
    const QPointer<QWidget> frame = view->Frame();
    bool refusedUnderTheHandler = false;
    QTimer whileItRuns;
    QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
        if (!view || !view->Model() || !view->Model()->handlerBusy()) return;
        whileItRuns.stop();
        frame->close();
        refusedUnderTheHandler = frame && frame->isVisible() && view && view->Model()->handlerBusy() &&
                                 !view->Model()->programStopped() &&
                                 qel::macro::macroLibrary().engines().liveEngines() == 1;
        closeDesktop(Closing::FileExit);
    });
    const int status = runEventLoop("the looping handler under way, its window's close refused and File Exit's end",
                                    [&] {
        whileItRuns.start(5);
        if (view) view->OnUpdate(nullptr, 1002, nullptr);
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(refusedUnderTheHandler);
    const settings::PrivateProfile profile(vqbApp().ProfilePath());
    EXPECT_EQ(profile.getString("Resume", "CustomWindow1File", ""), file);
}

INSTANTIATE_TEST_SUITE_P(, CustomWindowExit, testing::ValuesIn(exitCases()),
                         [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel::test::macro
