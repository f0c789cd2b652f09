// The Debug menu's commands over a core table whose target-control entries
// record their calls: which core function each command calls, in which
// order with the update pass and the wait cursor, and when each is enabled.
#include "host/frame/commands/command_table.h"
#include "host/frame/commands/debug_commands.h"
#include "host/frame/app/run_state.h"
#include "platform/window/target_turn.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

// The core's side: plain function pointers cannot capture, so they share
// this one record.
struct CoreRecord {
    std::vector<std::string> calls;
    int editMode = 1;  // 1: no source window edits
    std::int32_t resetWhileRunning = 0;
    int pcResult = 1;
    int runResult = 1;
    std::int32_t stepping = 0;
};
CoreRecord g;

CoreFunctions recordingCore() {
    CoreFunctions core;
    core.SRCINFO_Edit_IsNotExistedEditMode = [] { return g.editMode; };
    core.IN1_Get_service_info = [](std::int32_t number) {
        return number == 1019 ? g.resetWhileRunning : 0;
    };
    core.IN1_Get_PC = [](std::uint32_t* pc) {
        g.calls.push_back("pc");
        *pc = 0x10000;
        return g.pcResult;
    };
    core.IN1_Gb_exe = [](std::uint32_t start) {
        g.calls.push_back("gb " + std::to_string(start));
        return g.runResult;
    };
    core.IN1_Go_exe = [](std::uint32_t start) {
        g.calls.push_back("go " + std::to_string(start));
        return g.runResult;
    };
    core.IN1_Step_exe = [](std::uint32_t*, std::int32_t count) {
        g.calls.push_back("step " + std::to_string(count));
        return g.runResult;
    };
    core.IN1_SrcStep_exe = [](std::uint32_t*, std::int32_t count, std::int32_t, std::int32_t*) {
        g.calls.push_back("srcstep " + std::to_string(count));
        return g.runResult;
    };
    core.IN1_Over_exe = [](std::uint32_t*, std::int32_t count) {
        g.calls.push_back("over " + std::to_string(count));
        return g.runResult;
    };
    core.IN1_SrcOver_exe = [](std::uint32_t*, std::int32_t count, std::uint16_t*, const char**) {
        g.calls.push_back("srcover " + std::to_string(count));
        return g.runResult;
    };
    core.IN1_Stop_exe = [] {
        g.calls.push_back("stop");
        return g.runResult;
    };
    core.IN1_Reset = [] {
        g.calls.push_back("reset");
        return g.runResult;
    };
    core.IN1_IsStep = [] { return g.stepping; };
    core.EVT_Cancel = [] { g.calls.push_back("cancel"); };
    return core;
}

class DebugCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { g = {}; }

    DebugCommandHooks hooks() {
        DebugCommandHooks h;
        h.commandUpdate = [] { g.calls.push_back("update"); };
        h.waitCursor = [](bool on) { g.calls.push_back(on ? "wait" : "unwait"); };
        h.showError = [] { g.calls.push_back("error"); };
        h.sourceStepping = [this] { return source_; };
        h.checkRun = [this](bool force) {
            if (force) g.calls.push_back("forced query");
            return state_;
        };
        h.askGoAddress = [this]() -> std::optional<std::uint32_t> {
            g.calls.push_back("go dialog");
            return goAnswer_;
        };
        h.askCount = [this](bool over) -> std::optional<std::int32_t> {
            g.calls.push_back(over ? "over dialog" : "step dialog");
            return countAnswer_;
        };
        h.chooseScope = [] { g.calls.push_back("scope dialog"); };
        h.programRunning = [this] { return program_; };
        h.stopProgram = [] { g.calls.push_back("stop program"); };
        return h;
    }

    CoreFunctions core_ = recordingCore();
    std::int32_t state_ = kTargetStopped;
    bool source_ = false;
    bool program_ = false;  // a macro program runs
    std::optional<std::uint32_t> goAnswer_ = 0x2000;
    std::optional<std::int32_t> countAnswer_ = 5;
};

TEST_F(DebugCommandsTest, EnableRulesFollowRunStateEditingAndCapabilities) {
    struct Case {
        const char* name;
        std::int32_t state;
        int editMode;
        std::int32_t resetWhileRunning;
        bool run, stop, reset;
        bool program = false;
    };
    const Case cases[] = {
        {"stopped", kTargetStopped, 1, 0, true, false, true},
        {"running", kTargetRunning, 1, 0, false, true, false},
        {"running, reset allowed", kTargetRunning, 1, 1, false, true, true},
        {"editing while stopped", kTargetStopped, 0, 1, false, false, false},
        {"editing while running", kTargetRunning, 0, 1, false, false, false},
        {"a macro program runs", kTargetStopped, 1, 0, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_ = c.state;
        program_ = c.program;
        g.editMode = c.editMode;
        g.resetWhileRunning = c.resetWhileRunning;
        DebugCommands debug(core_, hooks());
        CommandRouter router;
        debug.addTo(router);
        for (std::uint32_t id : {kCmdGo, kCmdGoOption, kCmdGoFree, kCmdStep, kCmdStepOption, kCmdOver,
                                 kCmdOverOption, kCmdReturn})
            EXPECT_EQ(router.enabled(id), c.run) << id;
        EXPECT_EQ(router.enabled(kCmdStop), c.stop);
        EXPECT_EQ(router.enabled(kCmdReset), c.reset);
        EXPECT_FALSE(router.enabled(kCmdCome));
        EXPECT_FALSE(router.enabled(kCmdBreak));
        // The scope belongs to the symbols, not to the target.
        EXPECT_TRUE(router.enabled(kCmdScope));
    }
}

TEST_F(DebugCommandsTest, CommandsCallTheCoreBetweenUpdatePassAndWaitCursor) {
    struct Case {
        const char* name;
        std::uint32_t id;
        bool source;
        std::vector<std::string> expected;
        // What the option dialogs answer; none is Cancel.
        std::optional<std::uint32_t> goAnswer = 0x2000;
        std::optional<std::int32_t> countAnswer = 5;
    };
    const std::vector<Case> cases{
        {"go", kCmdGo, false, {"update", "pc", "wait", "gb 65536", "unwait"}},
        // Go Free starts without letting the windows update first.
        {"go free", kCmdGoFree, false, {"pc", "wait", "go 65536", "unwait"}},
        {"instruction step", kCmdStep, false, {"update", "wait", "step 1", "unwait"}},
        {"source step", kCmdStep, true, {"update", "wait", "srcstep 1", "unwait"}},
        {"reset", kCmdReset, false, {"update", "reset"}},
        // The option dialogs: the core runs with what they answer, and not
        // at all after Cancel.
        {"go option", kCmdGoOption, false, {"update", "go dialog", "wait", "gb 8192", "unwait"}},
        {"go option cancelled", kCmdGoOption, false, {"update", "go dialog"}, std::nullopt},
        {"step option", kCmdStepOption, false, {"update", "step dialog", "wait", "step 5", "unwait"}},
        {"source step option", kCmdStepOption, true, {"update", "step dialog", "wait", "srcstep 5", "unwait"}},
        {"step option cancelled", kCmdStepOption, false, {"update", "step dialog"}, 0x2000, std::nullopt},
        {"over option", kCmdOverOption, false, {"update", "over dialog", "wait", "over 5", "unwait"}},
        {"source over option", kCmdOverOption, true, {"update", "over dialog", "wait", "srcover 5", "unwait"}},
        {"over option cancelled", kCmdOverOption, false, {"update", "over dialog"}, 0x2000, std::nullopt},
        // The Scope dialog moves no target, so the windows need no update.
        {"scope", kCmdScope, false, {"scope dialog"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.calls.clear();
        source_ = c.source;
        goAnswer_ = c.goAnswer;
        countAnswer_ = c.countAnswer;
        DebugCommands debug(core_, hooks());
        CommandRouter router;
        debug.addTo(router);
        EXPECT_TRUE(router.run(c.id));
        EXPECT_EQ(g.calls, c.expected);
    }
}

TEST_F(DebugCommandsTest, StopRenewsTheRunStateAtOnce) {
    state_ = kTargetRunning;
    DebugCommands debug(core_, hooks());
    debug.stop();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"update", "wait", "stop", "unwait", "forced query"}));
}

// A macro program's loop stops with Stop, the target with it when it runs.
TEST_F(DebugCommandsTest, StopAsksARunningProgramToStop) {
    program_ = true;
    DebugCommands debug(core_, hooks());
    debug.stop();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"stop program"}));
    g.calls.clear();
    state_ = kTargetRunning;
    debug.stop();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"stop program", "update", "wait", "stop", "unwait", "forced query"}));
}

// Handlers run inside target work see the target running (the run state
// answers so); a reset has no place in the middle of an exchange even
// where the target resets while it runs, and Stop goes to the core as the
// one STOP, which binds it to the work under way, whatever that work is.
TEST_F(DebugCommandsTest, DuringTargetWorkResetIsOffAndStopIsTheCoresStop) {
    for (const std::int32_t stepping : {0, 1}) {
        SCOPED_TRACE(stepping ? "a step" : "a download or a read");
        g = {};
        g.resetWhileRunning = 1;
        g.stepping = stepping;
        state_ = kTargetRunning;
        DebugCommands debug(core_, hooks());
        CommandRouter router;
        debug.addTo(router);
        const win::TargetTurn work;
        EXPECT_FALSE(router.enabled(kCmdReset));
        EXPECT_FALSE(router.run(kCmdReset));
        EXPECT_TRUE(router.run(kCmdStop));
        EXPECT_EQ(g.calls, std::vector<std::string>{"stop"});
    }
}

TEST_F(DebugCommandsTest, FailuresShowTheCoreError) {
    DebugCommands debug(core_, hooks());
    g.pcResult = 0;
    debug.go();
    // A failed read of the PC does not run.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"update", "pc", "error"}));
    g = {};
    g.runResult = 0;
    debug.go();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"update", "pc", "wait", "gb 65536", "unwait", "error"}));
}

TEST(CommandRouter, UnknownAndDisabledCommandsDoNotRun) {
    CommandRouter router;
    int runs = 0;
    bool on = false;
    router.add(1, {[&] { ++runs; }, [&] { return on; }, [&] { return on; }});
    router.add(2, {{}, {}, {}});
    EXPECT_FALSE(router.run(1));
    EXPECT_FALSE(router.run(2));
    EXPECT_FALSE(router.run(3));
    EXPECT_FALSE(router.enabled(2));
    EXPECT_FALSE(router.checked(3));
    on = true;
    EXPECT_TRUE(router.checked(1));
    EXPECT_TRUE(router.run(1));
    EXPECT_EQ(runs, 1);
}

TEST(CommandTable, PromptsSplitIntoStatusTextAndLabel) {
    EXPECT_EQ(shortName("Run from current PC\nGo"), "Go");
    EXPECT_EQ(longPrompt("Run from current PC\nGo"), "Run from current PC");
    EXPECT_EQ(shortName("Tabbed\tName\nLater"), "Name\nLater");
    EXPECT_EQ(shortName("no short name"), "");
    // Every command id of the menus is unique.
    for (std::size_t i = 0; i < kFrameMenus.size(); ++i)
        for (std::size_t j = i + 1; j < kFrameMenus.size(); ++j)
            if (kFrameMenus[i].id != 0) {
                EXPECT_NE(kFrameMenus[i].id, kFrameMenus[j].id);
            }
}

}  // namespace
}  // namespace qel::host::test
