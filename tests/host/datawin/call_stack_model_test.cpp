// The call stack window's lines and its choice of frame, over a walk the
// test lays out. The end-to-end test runs the same against qelvarsim.
#include "host/datawin/callstack/call_stack_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;

// The script and the record of one test: the core's answers are read from here and its calls are
// written here. Frames stand innermost first. failAt is the index at which the walk breaks off,
// and its default of 1000 lies beyond the few frames a test lays out.
struct Walk {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;  // address, frame base
    std::size_t next = 0;
    std::size_t failAt = 1000;
    std::map<std::uint32_t, std::pair<std::uint16_t, std::string>> nearLines;
    std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> lineStarts;
    std::vector<std::string> calls;
};
// One object at namespace scope, because the lambdas in walkingCore() capture nothing and can
// reach their data only this way.
Walk w;

CoreFunctions walkingCore() {
    CoreFunctions core;
    core.IN1_Get_mcu_info = [](std::int32_t n) { return n == 264 ? 6 : 0; };
    core.IN1_WhereAddr = [](std::uint32_t* address, std::uint32_t* base, std::int32_t mode) {
        // Mode 258 starts again at the innermost frame and any other mode goes one frame further
        // out, so a caller has to begin with 258. On a 0 return the outputs are left unwritten.
        w.next = mode == 258 ? 0 : w.next + 1;
        if (w.next >= w.frames.size() || w.next >= w.failAt) return 0;
        *address = w.frames[w.next].first;
        *base = w.frames[w.next].second;
        return 1;
    };
    core.LOAD_NearAddrToLine = [](std::uint32_t address, std::uint16_t* line, const char** file) -> std::int32_t {
        const auto found = w.nearLines.find(address);
        // A frame address without an entry stands for code without line information.
        if (found == w.nearLines.end()) return 0;
        *line = found->second.first;
        *file = found->second.second.c_str();
        return 1;
    };
    core.LOAD_LineToAddr = [](const char* file, std::uint32_t line, std::uint32_t* address) -> std::int32_t {
        // The key is the file name exactly as LOAD_NearAddrToLine gave it, so a path rewritten for
        // display, such as /src/main.c for c:\src\main.c, finds nothing here.
        const auto found = w.lineStarts.find({file, line});
        if (found == w.lineStarts.end()) return 0;
        *address = found->second;
        return 1;
    };
    core.EVT_SetUp = [](std::uint16_t line, const char* file, std::uint32_t value) {
        // A null file is written as "-", which keeps it apart from an empty name.
        w.calls.push_back("up " + std::to_string(line) + " " + (file ? file : "-") + " " + std::to_string(value));
    };
    core.EVT_SetDown = [](std::uint16_t line, const char* file, std::uint32_t value) {
        w.calls.push_back("down " + std::to_string(line) + " " + (file ? file : "-") + " " + std::to_string(value));
    };
    core.CEXP_Set_UpDown_Addr = [](std::uint32_t address, std::uint32_t base) {
        w.calls.push_back("frame " + std::to_string(address) + " " + std::to_string(base));
    };
    return core;
}

class CallStackModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The walk outlives each test, so it is renewed here; otherwise calls and failAt would
        // carry over.
        w = Walk{};
        // The middle frame gets no entry in nearLines, so each walk also meets a frame known by
        // its address alone.
        w.frames = {{0x10010, 0x3000}, {0x10100, 0x3100}, {0x10200, 0x3200}};
        w.nearLines[0x10010] = {12, "c:\\src\\main.c"};
        w.nearLines[0x10200] = {40, "/src/outer.c"};
        // The line starts 4 bytes before the frame's address 0x10010, which lets a test tell the
        // jump address from the frame address.
        w.lineStarts[{"c:\\src\\main.c", 12}] = 0x1000C;
        w.lineStarts[{"/src/outer.c", 40}] = 0x101F8;
    }
    // The argument is the counter the model finds on its first look. The ports capture the
    // fixture, so the model must not outlive the test body.
    CallStackModel make(std::int32_t counter = 0) {
        counterInLanguage_ = counter;
        CallStackPorts ports;
        ports.getCounter = [this] { return counterInLanguage_; };
        ports.setCounter = [this](std::int32_t value) { counterInLanguage_ = value; };
        // Events go into the same list as the core calls, so ElementsAre also checks their order.
        ports.broadcast = [](std::int32_t code) { w.calls.push_back("event " + std::to_string(code)); };
        DialogErrors errors;
        errors.showCurrent = [] { w.calls.push_back("error"); };
        return CallStackModel(core_, errors, ports);
    }
    std::vector<std::string> texts(const CallStackModel& model) {
        std::vector<std::string> out;
        for (const auto& line : model.lines()) out.push_back(line.text);
        return out;
    }

    CoreFunctions core_ = walkingCore();
    std::int32_t counterInLanguage_ = 0;
};

TEST_F(CallStackModelTest, OneLinePerFrameWithWhatIsKnownOfIt) {
    CallStackModel model = make();
    model.FillCallStack(false);
    EXPECT_THAT(texts(model), ElementsAre("[12] /src/main.c :: 010010", " :: 010100", "[40] /src/outer.c :: 010200"));
    EXPECT_EQ(model.lines()[0].jumpAddress, 0x1000Cu);
    // Without a line the jump address falls back to the frame's own address.
    EXPECT_EQ(model.lines()[1].jumpAddress, 0x10100u);
    EXPECT_EQ(model.selectedLine(), 0);
}

TEST_F(CallStackModelTest, ChoosingALineMovesTheSharedFrame) {
    CallStackModel model = make();
    model.FillCallStack(false);
    model.OnDblClkItem(0);
    EXPECT_TRUE(w.calls.empty());
    model.OnDblClkItem(2);
    // 66048 is 0x10200 and 12800 is 0x3200, the third frame. Its line is known, so the up event
    // carries line and file and the value 0.
    EXPECT_THAT(w.calls, ElementsAre("up 40 /src/outer.c 0", "frame 66048 12800", "event 1019"));
    EXPECT_EQ(counterInLanguage_, 2);
    EXPECT_EQ(model.selectedLine(), 2);
    w.calls.clear();
    model.OnDblClkItem(1);
    EXPECT_THAT(w.calls, ElementsAre("down 0 - 65792", "frame 65792 12544", "event 1020"));
    EXPECT_EQ(counterInLanguage_, 1);
}

TEST_F(CallStackModelTest, AFailedWalkKeepsTheFrame) {
    CallStackModel model = make();
    model.FillCallStack(false);
    // Set after the list is filled: the new walk still passes indexes 0 and 1 and breaks off at 2,
    // the frame asked for.
    w.failAt = 2;
    model.OnDblClkItem(2);
    EXPECT_THAT(w.calls, ElementsAre("error"));
    EXPECT_EQ(model.UpDownCounter(), 0);
    EXPECT_EQ(counterInLanguage_, 0);
}

TEST_F(CallStackModelTest, RunningShowsOnlyThatAndAStopStartsAgainInnermost) {
    CallStackModel model = make(1);
    EXPECT_EQ(model.UpDownCounter(), 1);
    model.OnUpdate(1001);
    EXPECT_THAT(texts(model), ElementsAre("Now running!"));
    EXPECT_FALSE(model.selectedLine());
    model.OnDblClkItem(0);
    EXPECT_TRUE(w.calls.empty());
    model.OnUpdate(1002);
    EXPECT_EQ(model.lines().size(), 3u);
    EXPECT_EQ(model.selectedLine(), 0);
    // Moves made elsewhere.
    model.OnUpdate(1019);
    // Each 1019 moves the selection one frame out, 0 to 1 to 2; 1020 takes it one back in, and
    // 1010 returns it to 0.
    model.OnUpdate(1019);
    EXPECT_EQ(model.selectedLine(), 2);
    model.OnUpdate(1020);
    EXPECT_EQ(model.selectedLine(), 1);
    model.OnUpdate(1010);
    EXPECT_EQ(model.selectedLine(), 0);
}

}  // namespace
}  // namespace qel::host::test
