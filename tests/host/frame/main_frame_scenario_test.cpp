// The main window over a target that runs: Debug > Go on a loop program
// with a break point, the run poll noticing the stop, the status panes and
// the order in which the windows hear of it all.
#include "host/frame/commands/command_table.h"
#include "host/frame/main_frame.h"
#include "host/frame/run_state.h"
#include "host/frame/vqb_core_app.h"
#include "tests/support/target_fixture.h"

#include "core/api/in1.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qel::host::test {
namespace {

int argc = 1;
char programName[] = "host_frame_tests";
char* argv[] = {programName, nullptr};

// A data window as the document sees it: the hints, with a mark for each
// command-update pass before them.
class RecordingView final : public CVqbDocView {
public:
    void OnUpdate(CVqbDocView*, long hint, void*) override { seen.push_back(std::to_string(hint)); }
    std::vector<std::string> seen;
};

class MainFrameScenario : public qel::test::TargetTest {
protected:
    void SetUp() override {
        TargetTest::SetUp();
        if (IsSkipped()) return;
        application_ = std::make_unique<QApplication>(argc, argv);
        // The core is linked into this program: its entry points are found
        // in the program itself, as start-up finds them in the core library.
        self_ = ::dlopen(nullptr, RTLD_NOW);
        vqbApp().SetModules(self_, nullptr, nullptr, nullptr);
        vqbApp().SetInitial(0);
    }
    void TearDown() override {
        vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
        vqbApp().SetInitial(1);
        runStateCache().reset();
        if (self_) ::dlclose(self_);
        TargetTest::TearDown();
        application_.reset();
    }

    // Made and ended within each test, so nothing of Qt outlives the test
    // into the program's exit.
    std::unique_ptr<QApplication> application_;
    void* self_ = nullptr;
};

// Runs the event loop until the run poll's timer stops, or `enough` says
// the run has gone far enough; false after three seconds.
template <typename Enough>
bool runWhileTimerActive(const MainFrame& frame, Enough enough) {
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

TEST_P(MainFrameScenario, GoStopsAtTheBreakPointAndStopEndsAFreeRun) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    ASSERT_EQ(IN1_Set_BP(0x2000), 1);
    runStateCache().reset();

    MainFrame frame;
    // Every tick is a sampling interval later, so that each asks the
    // monitor without the test waiting for the real interval.
    std::uint32_t clock = 0;
    frame.setClock([&clock] { return clock += 1000; });
    RecordingView view;
    vqbApp().GetDocument()->AddView(&view);
    QObject::connect(&frame, &MainFrame::commandsUpdating, [&] { view.seen.push_back("update"); });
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
    EXPECT_EQ(view.seen[view.seen.size() - 2], "update");
    EXPECT_EQ(view.seen.back(), "1002");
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
    EXPECT_TRUE(frame.grab().save(QEL_TEST_ARTIFACTS "/main-frame-stopped.png"));
    vqbApp().GetDocument()->RemoveView(&view);
}

INSTANTIATE_TEST_SUITE_P(Links, MainFrameScenario, ::testing::Values(qel::test::Link::Tcp),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
