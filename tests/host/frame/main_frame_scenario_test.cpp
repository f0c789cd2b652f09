// The main window over a target that runs: Debug > Go on a loop program
// with a break point, the run poll noticing the stop, the status panes and
// the order in which the windows hear of it all.
#include "frame_target_fixture.h"

#include "host/frame/commands/command_table.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/dialogs/stop_dlg_core.h"
#include "host/frame/download/load_file.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/pump/qt_message_pump.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "tests/support/target_fixture.h"

#include "tests/host/frame/dulo_program_fixture.h"

#include "core/api/err.h"
#include "core/api/in1.h"
#include "core/api/load.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace qel::host::test {
namespace {

// A data window as the document sees it: the hints, with a mark for each
// command-update pass before them.
class RecordingView final : public CVqbDocView {
public:
    void OnUpdate(CVqbDocView*, long hint, void*) override { seen.push_back(std::to_string(hint)); }
    std::vector<std::string> seen;
};

// The file dialog as a test answers it: every request kept, the file given
// once and cancelled after, so that a refused file cannot ask forever.
class RecordingPrompt final : public PromptPort {
public:
    explicit RecordingPrompt(std::string answer) : answer_(std::move(answer)) {}
    std::optional<std::string> openFile(const FileDialogRequest& request) override {
        requests->push_back(request);
        return std::exchange(answer_, std::nullopt);
    }
    std::shared_ptr<std::vector<FileDialogRequest>> requests = std::make_shared<std::vector<FileDialogRequest>>();

private:
    std::optional<std::string> answer_;
};

class MainFrameScenario : public FrameTargetTest {};

// Runs the event loop until the run poll's timer stops, or `enough` says
// the run has gone far enough; false after three seconds.
template <typename Enough>
bool runWhileTimerActive(const CMainFrame& frame, Enough enough) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (frame.runTimerActive() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (enough()) return true;
    }
    return !frame.runTimerActive();
}

// Every hint but the first ones came right after a command-update pass.
void expectPassBeforeEachHint(const std::vector<std::string>& seen) {
    for (std::size_t i = 1; i < seen.size(); ++i) {
        if (seen[i] != "update") {
            EXPECT_EQ(seen[i - 1], "update") << i << ": " << seen[i];
        }
    }
}

// The last event the views saw; the command passes the frame adds once it
// is idle again may follow it.
std::string lastHint(const std::vector<std::string>& seen) {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (*it != "update") return *it;
    return {};
}

TEST_P(MainFrameScenario, GoStopsAtTheBreakPointAndStopEndsAFreeRun) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    ASSERT_EQ(IN1_Set_BP(0x2000), 1);
    runStateCache().reset();

    CMainFrame frame;
    // Every tick is a sampling interval later, so that each asks the
    // monitor without the test waiting for the real interval.
    std::uint32_t clock = 0;
    frame.setClock([&clock] { return clock += 1000; });
    RecordingView view;
    vqbApp().GetDocument()->AddView(&view);
    QObject::connect(&frame, &CMainFrame::commandsUpdating, [&] { view.seen.push_back("update"); });
    frame.show();
    frame.SetStatusCommType();
    EXPECT_TRUE(frame.paneLabel(kConnectionPane)->isVisibleTo(&frame));
    EXPECT_FALSE(frame.paneLabel(kConnectionPane)->text().isEmpty());
    EXPECT_EQ(frame.paneLabel(kRunStatePane)->text(), QString(" MCU : STOP "));
    // Nothing is edited: the caret pane is collapsed.
    EXPECT_FALSE(frame.paneLabel(kEditPane)->isVisibleTo(&frame));

    QAction* go = frame.action(kCmdGo);
    QAction* stop = frame.action(kCmdStop);
    ASSERT_NE(go, nullptr);
    ASSERT_NE(stop, nullptr);
    frame.updateCommands();
    ASSERT_TRUE(go->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    // Go to the break point: the poll's query finds the stop.
    view.seen.clear();
    go->trigger();
    EXPECT_FALSE(frame.acceptDrops());
    ASSERT_TRUE(runWhileTimerActive(frame, [] { return false; }));
    EXPECT_EQ(frame.paneLabel(kRunStatePane)->text(), QString(" MCU : STOP "));
    std::uint32_t pc = 0;
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, 0x2000u);
    EXPECT_TRUE(frame.acceptDrops());
    // Go's own pass first, then before-go and started; the stop last.
    ASSERT_GE(view.seen.size(), 4u);
    EXPECT_EQ(view.seen[0], "update");
    const auto at = [&](const char* hint) {
        return std::find(view.seen.begin(), view.seen.end(), hint) - view.seen.begin();
    };
    EXPECT_LT(at("1029"), at("1001"));
    EXPECT_LT(at("1001"), at("1002"));
    EXPECT_EQ(lastHint(view.seen), "1002");
    expectPassBeforeEachHint(view.seen);

    // A free run: the periodic ticks come until Debug > Stop.
    IN1_Reset_BP_Tbl(0, 0xFFFFFFFF);
    frame.updateCommands();
    view.seen.clear();
    go->trigger();
    bool sawRunText = false;
    ASSERT_TRUE(runWhileTimerActive(frame, [&] {
        sawRunText |= frame.paneLabel(kRunStatePane)->text() == QString(" MCU : RUN ");
        return sawRunText && std::count(view.seen.begin(), view.seen.end(), "1204") >= 3;
    }));
    EXPECT_TRUE(sawRunText);
    frame.updateCommands();
    EXPECT_FALSE(go->isEnabled());
    ASSERT_TRUE(stop->isEnabled());
    stop->trigger();
    ASSERT_TRUE(runWhileTimerActive(frame, [] { return false; }));
    EXPECT_EQ(frame.paneLabel(kRunStatePane)->text(), QString(" MCU : STOP "));
    EXPECT_EQ(view.seen.back(), "1002");
    expectPassBeforeEachHint(view.seen);
    frame.updateCommands();
    EXPECT_TRUE(go->isEnabled());

    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    EXPECT_TRUE(frame.grab().save(QEL_TEST_ARTIFACTS "/main-frame-free-run-stopped.png"));
    vqbApp().GetDocument()->RemoveView(&view);
}

// The whole path a user takes: File > Load Module answered with a program
// built by gcc, a break point on its subroutine, Debug > Go, and the stop
// the run poll finds.
TEST_P(MainFrameScenario, LoadModuleThenGoStopsAtTheSubroutine) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("qelvar_frame_scenario_" + std::to_string(::getpid()));
    const auto built = buildDuloProgram(folder);
    if (!built) {
        std::filesystem::remove_all(folder);
        FAIL() << "gcc -m32 is not usable here";
    }
    const auto elf = *built;
    // The downloads read the object format and the compiler from the profile.
    const auto profile = folder / "qelvar.ini";
    std::ofstream(profile) << "[OTHER]\nFMT=3\nOMF=15\n";
    vqbApp().SetProfileFile(profile);
    ASSERT_TRUE(connect({}));
    ASSERT_EQ(IN1_Put_reg(17, 0x4000), 1);
    runStateCache().reset();

    CMainFrame frame;
    std::uint32_t clock = 0;
    frame.setClock([&clock] { return clock += 1000; });
    auto prompt = std::make_unique<RecordingPrompt>(elf.string());
    const auto requests = prompt->requests;
    frame.setPromptPort(std::move(prompt));
    frame.setLoadFile([](const std::string& path, int kind) { return Utility::LoadFile(path.c_str(), kind); });
    int errors = 0;
    frame.setErrorDisplay([&] { ++errors; });
    RecordingView view;
    vqbApp().GetDocument()->AddView(&view);
    QObject::connect(&frame, &CMainFrame::commandsUpdating, [&] { view.seen.push_back("update"); });
    frame.show();

    QAction* load = frame.action(41000);
    ASSERT_NE(load, nullptr);
    frame.updateCommands();
    ASSERT_TRUE(load->isEnabled());
    load->trigger();
    ASSERT_EQ(requests->size(), 1u);
    EXPECT_EQ(errors, 0);

    std::uint32_t duloMain = 0;
    std::uint32_t duloSub = 0;
    ASSERT_EQ(LOAD_SymToVal(1, "dulo_main", &duloMain), 1);
    ASSERT_EQ(LOAD_SymToVal(1, "dulo_sub", &duloSub), 1);
    EXPECT_EQ(duloMain, kDuloMain);
    EXPECT_EQ(duloSub, kDuloSub);
    std::uint32_t counter = 0;
    EXPECT_EQ(LOAD_SymToVal(1, "counter", &counter), 1);
    // The code went into target memory, where the symbols say.
    EXPECT_EQ(peek(duloMain + 16, 4), (std::vector<std::uint8_t>{0xCD, 0x30, 0x00, 0x01}));
    ASSERT_EQ(IN1_Put_PC(duloMain), 1);
    ASSERT_EQ(IN1_Set_BP(duloSub), 1);
    std::uint32_t pc = 0;

    QAction* go = frame.action(kCmdGo);
    ASSERT_NE(go, nullptr);
    frame.updateCommands();
    ASSERT_TRUE(go->isEnabled());
    view.seen.clear();
    go->trigger();
    EXPECT_FALSE(frame.acceptDrops());
    bool sawRunText = false;
    ASSERT_TRUE(runWhileTimerActive(frame, [&] {
        sawRunText |= frame.paneLabel(kRunStatePane)->text() == QString(" MCU : RUN ");
        return false;
    }));
    EXPECT_FALSE(frame.runTimerActive());
    EXPECT_EQ(frame.paneLabel(kRunStatePane)->text(), QString(" MCU : STOP "));
    EXPECT_TRUE(frame.acceptDrops());
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, duloSub);
    // The pass that came with the stop already knew of it.
    EXPECT_TRUE(go->isEnabled());
    EXPECT_FALSE(frame.action(kCmdStop)->isEnabled());

    const auto at = [&](const char* hint) {
        return std::find(view.seen.begin(), view.seen.end(), hint) - view.seen.begin();
    };
    ASSERT_FALSE(view.seen.empty());
    EXPECT_EQ(view.seen.front(), "update");
    EXPECT_LT(at("1029"), at("1001"));
    EXPECT_LT(at("1001"), at("1002"));
    // On a loaded machine the target can reach the break before the first
    // poll; the running pane and the RAM monitor's tick are checked when a
    // poll saw the target running.
    if (sawRunText) {
        EXPECT_LT(at("1001"), at("1204"));
        EXPECT_LT(at("1204"), at("1002"));
    }
    EXPECT_EQ(lastHint(view.seen), "1002");
    expectPassBeforeEachHint(view.seen);

    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    EXPECT_TRUE(frame.grab().save(QEL_TEST_ARTIFACTS "/main-frame-stopped.png"));
    vqbApp().GetDocument()->RemoveView(&view);
    vqbApp().SetProfileFile({});
    std::filesystem::remove_all(folder);
}

// A long step pumps only through the platform's pump; with the desktop's
// pump installed, STOP of the run-stop dialog is clicked, handled and ends
// the step while it runs. Over both links: the shared-memory transport
// pumps while it waits for the simulator, the busy wait between blocks too.
class LongStepScenario : public MainFrameScenario {};

TEST_P(LongStepScenario, StopOfTheRunStopDialogEndsALongStepMidWay) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    QtMessagePump pump;
    CMainFrame frame;
    frame.resize(640, 400);
    frame.show();
    CStopDlgCore dialog(&frame, "Stepping");
    ASSERT_EQ(dialog.Create(), 1);
    QPushButton* stopButton = dialog.StopButton();

    bool clickedWhileStepping = false;
    QObject::connect(stopButton, &QPushButton::clicked, [&] {
        clickedWhileStepping = IN1_IsStep() == 1;
        EXPECT_EQ(IN1_Stop_exe(), 1);
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        EXPECT_TRUE(dialog.grab().save(QEL_TEST_ARTIFACTS "/run-stop-dialog-mid-step.png"));
    });
    // Waits in Qt's queue for the step's first pumping.
    QTimer::singleShot(0, stopButton, [stopButton] { QTest::mouseClick(stopButton, Qt::LeftButton); });

    constexpr std::int32_t kSteps = 65535;
    std::uint32_t pc = 0;
    EXPECT_EQ(IN1_Step_exe(&pc, kSteps), 1);
    EXPECT_TRUE(clickedWhileStepping);
    EXPECT_EQ(ERR_GetErrID(), 6611u);  // stopped by the user
    EXPECT_EQ(dialog.Check_Stop(), 1);
    EXPECT_EQ(IN1_IsStep(), 0);
    // Five instructions a round: a whole step would have counted 13107.
    const char* name = nullptr;
    std::uint32_t rounds = 0;
    std::int32_t digits = 0;
    ASSERT_EQ(IN1_Get_reg(4, &name, &rounds, &digits), 1);
    EXPECT_GT(rounds, 0u);
    EXPECT_LT(rounds, std::uint32_t(kSteps / 5 / 4));
    dialog.DestroyWindow();
    EXPECT_TRUE(frame.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Links, MainFrameScenario, ::testing::Values(qel::test::Link::Tcp),
                         qel::test::linkName);
INSTANTIATE_TEST_SUITE_P(Links, LongStepScenario,
                         ::testing::Values(qel::test::Link::Tcp, qel::test::Link::SharedMemory),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
