// The example program (examples/first_program.c, built by its own script)
// on qelvarsim, stepped from the main window's tool bar as the program
// window shows it: by instructions in disassembly mode (also when the window
// fell back to it from source mode, because the program counter has no
// line), by source lines in source mode; Step, Over and Return alike. And
// the software break window opened from Debug > Break Point.
#include "frame_target_fixture.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/download/load_file.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/rundialogs/startup_symbol.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/sw_break_form.h"

#include "core/api/in1.h"
#include "core/api/load.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

namespace cmd = qel::srcwin::cmd;
using qel::srcwin::kDisasmMode;
using qel::srcwin::kSourceMode;

// Where the example's code lies (its build script places it) and the lines
// of its C text that code stands for.
constexpr std::uint32_t kStart = 0x18000;
constexpr std::uint32_t kAddToTable = 0x10000;
constexpr std::uint32_t kTableLine = 0x10002;  // line 19
constexpr std::uint32_t kMainEntry = 0x1001C;       // line 23
constexpr std::uint32_t kCounterLine = 0x1001E;  // line 26
constexpr std::uint32_t kCallLine = 0x10024;     // line 27
constexpr std::uint32_t kLoopLine = 0x10027;     // line 28
constexpr std::uint32_t kCounter = 0x400;

class ProgramWindowStep : public FirstProgramTest {
protected:
    // The frame with the program window open and the example loaded: the
    // load resets the target, which starts at its start-up code.
    void start(CMainFrame& frame) {
        writeStartupSymbol(coreFunctions(), "");
        runStateCache().reset();
        vqbApp().CreateWindowTemplates();
        frame.setLoadFile([](const std::string& path, int kind) { return Utility::LoadFile(path.c_str(), kind); });
        frame.setErrorDisplay([this] { ++errors_; });
        frame.resize(900, 600);
        frame.show();
        frame.updateCommands();
        frame.action(41250)->trigger();
        program = vqbApp().GetMDIClient()->findChild<CPrgView*>();
        ASSERT_NE(program, nullptr);
        ASSERT_EQ(Utility::LoadFile(program_.c_str(), 4), 1);
        ASSERT_TRUE(waitFor([] { return pc() == kStart; })) << std::hex << pc();
        // The window marks the program counter the load's reset left.
        EXPECT_EQ(program->Model().pc(), kStart) << std::hex << program->Model().pc();
    }

    // Runs one tool-bar command and waits until the target stopped again.
    void press(CMainFrame& frame, std::uint32_t id) {
        frame.updateCommands();
        QAction* button = frame.action(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << id;
        button->trigger();
        ASSERT_TRUE(waitFor([&] { return !frame.runTimerActive() && stopped(); }));
        // Once idle, the tool bar shows the stopped target by itself.
        ASSERT_TRUE(waitFor([&] {
            return frame.action(kCmdStep)->isEnabled() && !frame.action(kCmdStop)->isEnabled();
        }));
    }

    static bool stopped() {
        std::int32_t state = 0;
        return IN1_Check_run(&state) == 1 && state != kTargetRunning;
    }

    int errors_ = 0;
    CPrgView* program = nullptr;
};

TEST_P(ProgramWindowStep, StepOverAndReturnFollowTheProgramWindowsMode) {
    if (!built_) FAIL() << "gcc -m32 cannot build the example here";
    ASSERT_TRUE(connect({}));
    CMainFrame frame;
    ASSERT_NO_FATAL_FAILURE(start(frame));

    // The start-up code has no line: the window, put into source mode by
    // the load, falls back to disassembly, and steps go by instructions.
    EXPECT_EQ(program->Model().displayMode(), kDisasmMode);
    const struct {
        std::uint32_t command;
        std::uint32_t to;
    } instructions[] = {
        {kCmdStep, kStart + 5},      // LDC #00C000H,ISP
        {kCmdStep, kStart + 10},     // LDC #0,FB
        {kCmdStep, kMainEntry},           // JSR.A main, into it
        {kCmdStep, kCounterLine},    // ENTER #0
        {kCmdStep, kCallLine},       // ADD.W #1,counter
        {kCmdOver, kLoopLine},       // JSR.W add_to_table, over it
        {kCmdStep, kCounterLine},    // JMP.W
        {kCmdStep, kCallLine},
        {kCmdStep, kAddToTable},     // into add_to_table
        {kCmdStep, kTableLine},      // ENTER #0
        {kCmdReturn, kLoopLine},     // back to the caller
    };
    for (const auto& step : instructions) {
        ASSERT_NO_FATAL_FAILURE(press(frame, step.command));
        EXPECT_EQ(pc(), step.to) << std::hex << "command " << std::dec << step.command;
        EXPECT_EQ(program->Model().pc(), step.to) << std::hex << "command " << std::dec << step.command;
        EXPECT_EQ(program->Model().displayMode(), kDisasmMode);
    }
    std::vector<std::uint8_t> counter(2);
    ASSERT_EQ(IN1_Get_Mem(kCounter, 2, counter.data()), 1);
    EXPECT_EQ(counter, (std::vector<std::uint8_t>{2, 0}));

    // Source mode, on the line of the jump: each step is one line.
    program->OnCommand(cmd::kSourceMode);
    ASSERT_EQ(program->Model().displayMode(), kSourceMode);
    EXPECT_EQ(errors_, 0) << "the example's source is found";
    const struct {
        std::uint32_t command;
        std::uint32_t to;
        long line;
    } lines[] = {
        {kCmdStep, kCounterLine, 26},
        {kCmdStep, kCallLine, 27},
        {kCmdOver, kLoopLine, 28},    // over the call of add_to_table
        {kCmdStep, kCounterLine, 26},
        {kCmdStep, kCallLine, 27},
        {kCmdStep, kAddToTable, 17},  // into the subroutine, on its first line
        {kCmdStep, kTableLine, 19},
        {kCmdReturn, kLoopLine, 28},
    };
    for (const auto& step : lines) {
        ASSERT_NO_FATAL_FAILURE(press(frame, step.command));
        EXPECT_EQ(pc(), step.to) << std::hex << "command " << std::dec << step.command;
        EXPECT_EQ(program->Model().displayMode(), kSourceMode);
        EXPECT_EQ(program->IsPCLine(step.line), 1) << step.line;
    }
    EXPECT_EQ(errors_, 0);
    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    EXPECT_TRUE(frame.grab().save(QString::fromStdString(artifact("program-window-source-steps.png").string())));
}

TEST_P(ProgramWindowStep, TheBreakPointPopupOpensTheSoftwareBreakWindowWhileStopped) {
    if (!built_) FAIL() << "gcc -m32 cannot build the example here";
    ASSERT_TRUE(connect({}));
    CMainFrame frame;
    ASSERT_NO_FATAL_FAILURE(start(frame));

    QMenu* debug = nullptr;
    for (QAction* item : frame.menuBar()->actions())
        if (item->text() == "&Debug") debug = item->menu();
    ASSERT_NE(debug, nullptr);
    QMenu* breakPoint = nullptr;
    for (QAction* item : debug->actions())
        if (item->menu() && item->text() == "Break Point") breakPoint = item->menu();
    ASSERT_NE(breakPoint, nullptr);
    ASSERT_EQ(breakPoint->actions().size(), 1);
    QAction* open = breakPoint->actions().front();
    EXPECT_EQ(open->text(), "&S/W Break Point...");
    EXPECT_EQ(open, frame.action(kCmdSoftwareBreakWindow));

    // While the target runs the item is enabled only when the target can
    // change break points while running.
    const bool whileRunning = coreFunctions().IN1_Get_service_info(1012) != 0;
    frame.updateCommands();
    frame.action(kCmdGo)->trigger();
    ASSERT_TRUE(waitFor([] { return !stopped(); }));
    emit breakPoint->aboutToShow();
    EXPECT_EQ(open->isEnabled(), whileRunning);
    frame.updateCommands();
    frame.action(kCmdStop)->trigger();
    ASSERT_TRUE(waitFor([] { return stopped(); }));
    emit breakPoint->aboutToShow();
    ASSERT_TRUE(open->isEnabled());

    open->trigger();
    auto* list = vqbApp().GetMDIClient()->findChild<CSWBreakFormView*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // A second choice brings the one window to the front.
    open->trigger();
    EXPECT_EQ(vqbApp().GetMDIClient()->findChildren<CSWBreakFormView*>().size(), 1);
    EXPECT_EQ(errors_, 0);
}

INSTANTIATE_TEST_SUITE_P(Links, ProgramWindowStep, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
