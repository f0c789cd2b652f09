// The second target layer against boards of qelvarsim: set-up, protection,
// map, watchdog, events, measurement, and how each family fails on a monitor
// board, on a running target, with a bad character and on a refused reply.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using core::errorState;

class SecondLayer : public TargetTest {
protected:
    bool connectEmulator(const char* kind = "2") { return connect({"--kind", kind}); }

    // Event `index` of the event-break block (0-5) or the trace block (6-11)
    // as a "program arrives at" event.
    void arriveEvent(int index, std::uint32_t address) {
        auto& events = core::control::targetControl().monitor().events;
        auto& table = events.table(index < 6 ? 2 : 0);
        const int entry = index % 6;
        const std::int32_t words[13] = {'2', std::int32_t(address), std::int32_t(address), '0', 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::copy(std::begin(words), std::end(words), table.begin() + 1 + entry * 13);
        ASSERT_EQ(events.event(entry, table, '0'), core::monitor::kAnsweredOk);
    }

    // Logic of a block selecting the given event characters, pass count 1.
    static std::vector<std::int32_t> logic(char mode, std::string selected) {
        std::vector<std::int32_t> l{mode, '6', '6', '6', '6', '6', '6', 1, 1, 1, 1, 1, 1};
        for (std::size_t i = 0; i < selected.size(); ++i) l[1 + i] = selected[i];
        return l;
    }
};

TEST_P(SecondLayer, EmulatorKindsConnect) {
    for (const char* kind : {"2", "3", "4"}) {
        ASSERT_TRUE(connectEmulator(kind)) << kind;
        EXPECT_EQ(IN2_Get_target_type(), 1) << kind;
        EXPECT_EQ(IN2_CheckEmulatorType(), kind[0]);
        disconnect();
    }
}

TEST_P(SecondLayer, ConnectingTakesTheClockFromTheSettings) {
    std::ofstream(iniFile_) << "[OTHER]\nSTOPEMULATOR=1\n[INIT]\nTIMERESOURCE=1\nMCUCYCLE=20.5\n";
    ASSERT_TRUE(connectEmulator());
    EXPECT_EQ(IN2_Get_RCLK(), 20.5);
    disconnect();
    std::ofstream(iniFile_) << "[OTHER]\nSTOPEMULATOR=1\n[INIT]\nTIMERESOURCE=0\nMCUCYCLE=20.5\n";
    ASSERT_TRUE(connectEmulator());
    EXPECT_EQ(IN2_Get_RCLK(), 16.0);
}

TEST_P(SecondLayer, KindACountsWithItsOwnClockAndHasNoTimeText) {
    ASSERT_TRUE(connect({"--kind", "A"}));
    ASSERT_EQ(IN2_Put_RCLK(16.0), 1);
    std::uint32_t h = 0, m = 0, s = 0, ms = 0, us = 0, ns = 0;
    ASSERT_EQ(IN2_convert_time(10000000, &h, &m, &s, &ms, &us, &ns), 1);
    EXPECT_EQ(s, 1u);
    EXPECT_EQ(ms, 0u);
    char text[32] = "x";
    ASSERT_EQ(IN2_Get_rtt_time_str(10000000, 0, text), 1);
    EXPECT_STREQ(text, "");
    // A monitor kind: the second layer reads its run state in the short form.
    std::int32_t value = 7;
    ASSERT_EQ(IN2_Get_RunStatus(277, &value), 1);
    EXPECT_EQ(value, 0);
}

TEST_P(SecondLayer, TheProtectBaseWindowEndsAtTheTop) {
    ASSERT_TRUE(connectEmulator());
    ASSERT_EQ(IN2_Set_protect(0xF00000, 0xFFFFFF, '0'), 1);
    EXPECT_TRUE(hasEvent(1110));
    ASSERT_EQ(IN2_Set_protect_base(0xFFFFFF), 1);
    std::uint32_t base = 0;
    ASSERT_EQ(IN2_Get_protect_base(&base), 1);
    EXPECT_EQ(base, 0xFC0000u);
    // The window is readable and writable again; below it stays closed.
    std::uint32_t end = 0;
    char attribute = 0;
    std::int32_t status = 0;
    ASSERT_EQ(IN2_Get_protect(&end, &attribute, &status, 275), 1);
    std::vector<std::tuple<std::uint32_t, char, std::int32_t>> areas{{end, attribute, status}};
    while (status == 262 && areas.size() < 10) {
        ASSERT_EQ(IN2_Get_protect(&end, &attribute, &status, 276), 1);
        areas.push_back({end, attribute, status});
    }
    using Area = std::tuple<std::uint32_t, char, std::int32_t>;
    EXPECT_EQ(areas, (std::vector<Area>{{0xEFFFFF, '7', 262}, {0xFBFFFF, '0', 262}, {0xFFFFFF, '7', 263}}));
    ASSERT_EQ(IN2_Get_protect(&end, &attribute, &status, 276), 1);
    EXPECT_EQ(status, 264);
}

TEST_P(SecondLayer, AForbiddenAccessStopsTheProgram) {
    ASSERT_TRUE(connectEmulator());
    writeLoopProgram();
    // The function at 002000 may no longer be fetched.
    ASSERT_EQ(IN2_Set_protect(0x2000, 0x2FFF, '3'), 1);
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    ASSERT_TRUE(waitStopped());
    std::uint32_t pc = 0;
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, 0x2000u);
    std::int32_t first = 0, second = 0, third = 0;
    ASSERT_EQ(IN2_Get_Break_reason(&first, &second, &third), 1);
    EXPECT_EQ(first & 15, 9);
    EXPECT_EQ((first >> 16) & 15, 4);  // a fetch
    EXPECT_EQ(third, 0x2000);
}

TEST_P(SecondLayer, AnEventBreakStopsAtItsAddressWithItsCause) {
    ASSERT_TRUE(connectEmulator());
    writeLoopProgram();
    arriveEvent(3, 0x1006);
    const auto l = logic('0', "3");
    ASSERT_EQ(IN2_Set_Logic(0, l.data()), 1);
    EXPECT_EQ(errorState().error(), 16252u);
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    ASSERT_TRUE(waitStopped());
    std::int32_t first = 0, second = 0, third = 0;
    ASSERT_EQ(IN2_Get_Break_reason(&first, &second, &third), 1);
    EXPECT_EQ(first & 15, 8);
    EXPECT_EQ((first >> 8) & 15, 3);
    EXPECT_EQ(third, 0x1006);
    std::int32_t stopped = 0;
    ASSERT_EQ(IN2_Get_RunStatus(279, &stopped), 1);
    EXPECT_EQ(stopped, 1);
    // The logic reads back as it was set.
    std::int32_t back[13] = {};
    ASSERT_EQ(IN2_Get_Logic(0, back), 1);
    EXPECT_EQ(back[0], '0');
    EXPECT_EQ(back[4], '3');
    EXPECT_EQ(back[1], '6');
    EXPECT_EQ(IN2_Get_Combi_HB()->logic[1], '3');
}

TEST_P(SecondLayer, ATraceEventSetsThePassPoint) {
    ASSERT_TRUE(connectEmulator());
    writeLoopProgram();
    arriveEvent(6, 0x2001);
    const auto l = logic('0', "0");
    ASSERT_EQ(IN2_Set_Logic(6, l.data()), 1);
    ASSERT_EQ(IN1_Set_BP(0x1006), 1);
    ASSERT_EQ(IN1_Gb_exe(0x1000), 1);
    ASSERT_TRUE(waitStopped());
    std::int32_t passed = 0, first = 0, last = 0;
    IN2_Check_rtt_pass(&passed);
    EXPECT_EQ(passed, 1);
    ASSERT_EQ(IN2_Get_rtt_area(&first, &last), 1);
    EXPECT_LT(first, 0);
    EXPECT_GT(last, 0);
    // Cycle 0 is the last cycle of the instruction after which the program
    // arrived: the NOP at 002000.
    std::int32_t cycle = 0;
    std::uint32_t next = 0, lines = 0;
    const char* line = nullptr;
    const char* second = nullptr;
    ASSERT_EQ(IN2_Get_rtt_dasm(&cycle, &next, &line, &second, &lines), 1);
    EXPECT_EQ(std::string(line).substr(8, 6), "002000");
}

TEST_P(SecondLayer, StateTablesGoThereAndBack) {
    ASSERT_TRUE(connectEmulator());
    // Recording before the pass point, where the trace mode has a kind field.
    auto& trace = core::control::targetControl().monitor().trace;
    core::monitor::TraceMode mode{'0', '0', 1, 32767};
    ASSERT_EQ(trace.traceMode(mode, '0'), core::monitor::kAnsweredOk);
    std::int32_t table[38] = {'0', 0x1234};
    table[2 + 12 * 1 + 3 * 2] = 1;
    table[2 + 12 * 1 + 3 * 2 + 1] = '5';
    table[2 + 12 * 1 + 3 * 2 + 2] = 9;
    const auto from = eventCount();
    ASSERT_EQ(IN2_Set_State(6, table), 1);
    EXPECT_TRUE(hasEvent(1027, from));
    EXPECT_TRUE(hasEvent(1101, from));
    EXPECT_EQ(IN2_Get_Combi_RP()->state, 262);
    std::int32_t back[38] = {};
    ASSERT_EQ(IN2_Get_State(6, back), 1);
    EXPECT_TRUE(std::equal(std::begin(table), std::end(table), std::begin(back)));
    // The trace mode now follows the table.
    mode = {};
    ASSERT_EQ(trace.traceMode(mode, '1'), core::monitor::kAnsweredOk);
    EXPECT_EQ(mode.c, 2);
    EXPECT_EQ(mode.d, 32767);
}

TEST_P(SecondLayer, EventDefinitionsAreReadByTheirCharacter) {
    ASSERT_TRUE(connectEmulator());
    arriveEvent(8, 0x4321);
    std::int32_t entry[13] = {};
    ASSERT_EQ(IN2_Get_ev('8', entry), 1);
    EXPECT_EQ(entry[0], '2');
    EXPECT_EQ(entry[1], 0x4321);
    for (char bad : {'/', '<', 'A'}) {
        errorState().clear();
        EXPECT_EQ(IN2_Get_ev(bad, entry), 0) << bad;
        EXPECT_EQ(errorState().error(), 16208u);
        EXPECT_STREQ(errorState().text(0), "IN2_Get_ev");
    }
}

TEST_P(SecondLayer, ALoopMeasuresEveryRoundTheSame) {
    ASSERT_TRUE(connectEmulator());
    writeLoopProgram();
    // Event 0 where the function is entered, event 1 where it returns to;
    // neither may stop the program.
    arriveEvent(0, 0x2000);
    arriveEvent(1, 0x1004);
    const auto none = logic('0', "");
    ASSERT_EQ(IN2_Set_Logic(0, none.data()), 1);
    ASSERT_EQ(IN2_Set_perf_event('0', '0', '0', '0', '1'), 1);
    ASSERT_EQ(IN2_MPClear('4'), 1);
    constexpr std::uint32_t kRounds = 10;
    std::uint32_t pc = 0;
    ASSERT_EQ(IN1_Step_exe(&pc, 5 * kRounds), 1);
    QelMeasureRawData raw{};
    ASSERT_EQ(IN2_MPRawData('0', &raw), 1);
    EXPECT_EQ(raw.count, kRounds);
    EXPECT_GT(raw.values[0], 0.0);
    EXPECT_EQ(raw.values[0], raw.values[1]);
    EXPECT_EQ(raw.values[2], raw.values[0] * kRounds);
    std::int32_t count = 0;
    ASSERT_EQ(IN2_Get_perf_account('0', &count), 1);
    EXPECT_EQ(count, std::int32_t(kRounds));
    std::vector<double> values(kRounds);
    ASSERT_EQ(IN2_Get_perf_data('0', 1, kRounds, kRounds, values.data()), 1);
    for (double v : values) EXPECT_EQ(v, raw.values[0]);
    std::uint32_t result[16] = {};
    ASSERT_EQ(IN2_MPdata('0', result), 1);
    EXPECT_EQ(result[15], kRounds);
    ASSERT_EQ(IN2_MPClear('0'), 1);
    ASSERT_EQ(IN2_MPRawData('0', &raw), 1);
    EXPECT_EQ(raw.count, 0u);
}

TEST_P(SecondLayer, DisablingTheWatchdogResetsAndSaysSo) {
    ASSERT_TRUE(connectEmulator());
    ASSERT_EQ(IN1_Put_PC(0x1234), 1);
    auto from = eventCount();
    ASSERT_EQ(IN2_Set_WatchDogTimer(1, 0x5000), 1);
    EXPECT_FALSE(hasEvent(1003, from));
    std::uint32_t pc = 0;
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, 0x1234u);
    from = eventCount();
    ASSERT_EQ(IN2_Set_WatchDogTimer(0, 0), 1);
    EXPECT_TRUE(hasEvent(1003, from));
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_NE(pc, 0x1234u);
    ASSERT_EQ(IN2_Set_WDTStartAddr(0x4000), 1);
    std::uint32_t start = 0;
    IN2_Get_WDTStartAddr(&start);
    EXPECT_EQ(start, 0x4000u);
}

TEST_P(SecondLayer, MapAreasTakeTwoAttributesAndReportRemovedBreakpoints) {
    ASSERT_TRUE(connectEmulator());
    std::uint32_t reply = 0;
    ASSERT_EQ(IN2_Put_map(2, '1', &reply), 1);
    EXPECT_EQ(reply, std::uint32_t('0'));
    EXPECT_TRUE(hasEvent(1021));
    char attribute = 0;
    ASSERT_EQ(IN2_Get_map(2, &attribute), 1);
    EXPECT_EQ(attribute, '1');
    // A bad attribute or area sends nothing.
    resetFramesSent();
    EXPECT_EQ(IN2_Put_map(2, '2', &reply), 0);
    EXPECT_EQ(errorState().error(), 16208u);
    EXPECT_STREQ(errorState().text(0), "IN2_Put_map");
    EXPECT_EQ(IN2_Put_map(10, '0', &reply), 0);
    EXPECT_EQ(errorState().error(), 16208u);
    EXPECT_EQ(framesSent(), 0u);
    ASSERT_EQ(IN2_Get_map(2, &attribute), 1);
    EXPECT_EQ(attribute, '1');
    // With software breakpoints set, the monitor answers "f".
    ASSERT_EQ(IN1_Set_BP(0x1000), 1);
    ASSERT_EQ(IN1_Gb_exe(0x3000), 1);  // the breakpoints are set on the target by a run
    IN1_Stop_exe();
    ASSERT_EQ(IN2_Put_map(3, '0', &reply), 1);
    EXPECT_EQ(reply, std::uint32_t('f'));
}

TEST_P(SecondLayer, SettingsOfTheBoardGoThereAndBack) {
    ASSERT_TRUE(connectEmulator("4"));
    ASSERT_EQ(IN2_Put_lan_config(0xC0A80001, 0xFFFFFF00, 0x1234, 0x55), 1);
    std::uint32_t address = 0, mask = 0, port = 0, fourth = 0;
    ASSERT_EQ(IN2_Get_lan_config(&address, &mask, &port, &fourth), 1);
    EXPECT_EQ(std::tie(address, mask, port, fourth), std::make_tuple(0xC0A80001u, 0xFFFFFF00u, 0x1234u, 0x55u));
    const std::uint32_t table[7] = {0x12, 'A', 0x101 | ('1' << 8), 0x02 | ('0' << 8), 0, 0, 2};
    ASSERT_EQ(in2_set_emem_data(table), 1);
    std::uint32_t back[7] = {};
    ASSERT_EQ(in2_get_emem_data(back), 1);
    EXPECT_EQ(back[0], 0x12u);
    EXPECT_EQ(back[1], std::uint32_t('A'));
    EXPECT_EQ(back[2], (0x01u | ('1' << 8)));
    ASSERT_EQ(IN2_Set_Rm('1'), 1);
    char rm = 0;
    IN2_Get_Rm(&rm);
    EXPECT_EQ(rm, '1');
    ASSERT_EQ(IN2_Set_rtt_write_condition('0', '1', '2', 0x41, 0), 1);
    char a = 0, b = 0, c = 0;
    std::int32_t d = 0, e = 0;
    ASSERT_EQ(IN2_Get_rtt_write_condition(&a, &b, &c, &d, &e), 1);
    EXPECT_EQ(std::tie(a, b, c, d), std::make_tuple('0', '1', '2', 0x01));
    QelDebugDataRecord record{};
    ASSERT_EQ(in2_set_dbg_data(&record), 1);
    record.addresses[4] = 0x1000000;
    EXPECT_EQ(in2_set_dbg_data(&record), 0);
    EXPECT_EQ(errorState().error(), 6601u);
}

// Each family on a monitor board answers 1 at once (or the monitor refuses
// what only emulators have); on a running target 16213; a bad character
// 16208 with the function's name; a refused reply the protocol's error.
// No board of this target has hardware breaks: setting event 2 at an
// address is refused without a command, except on a running emulator,
// where it is answered 1 without effect.
TEST_P(SecondLayer, AHardwareBreakIsRefusedUnlessARunningEmulatorIgnoresIt) {
    ASSERT_TRUE(connect({}));
    errorState().clear();
    resetFramesSent();
    EXPECT_EQ(IN1_Set_Hbreak(2, 0x1006), 0);
    EXPECT_EQ(errorState().error(), 16252u);
    EXPECT_EQ(framesSent(), 0u);
    disconnect();

    ASSERT_TRUE(connectEmulator());
    errorState().clear();
    EXPECT_EQ(IN1_Set_Hbreak(2, 0x1006), 0);
    EXPECT_EQ(errorState().error(), 16252u);
    writeLoopProgram();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    errorState().clear();
    EXPECT_EQ(IN1_Set_Hbreak(2, 0x1006), 1);
    EXPECT_EQ(errorState().error(), 0u);
    ASSERT_EQ(IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
}

TEST_P(SecondLayer, FailureTable) {
    struct Row {
        const char* family;
        std::function<int()> call;
        int onMonitor;          // result on a monitor board
        bool emulatorOnly;      // on a monitor board answered without a command
        bool checksRunning;     // refused while the target runs
        std::function<int()> bad;  // a bad character, or null
        const char* badName;
    };
    char c = 0;
    std::int32_t i = 0;
    std::uint32_t u = 0;
    const std::vector<Row> rows{
        {"watchdog", [] { return IN2_Set_WatchDogTimer(1, 0); }, 1, false, true, nullptr, ""},
        {"LAN", [&] { return IN2_Get_lan_config(&u, &u, &u, &u); }, 1, false, true, nullptr, ""},
        {"protection", [] { return IN2_Set_protect(0, 0xFF, '7'); }, 1, true, true, [] { return IN2_Set_protect(0, 1, '5'); },
         "IN2_Set_protect"},
        {"protect read", [&] { return IN2_Get_protect(&u, &c, &i, 275); }, 1, true, true,
         [&] { return IN2_Get_protect(&u, &c, &i, 277); }, "IN2_Get_protect"},
        {"map", [&] { return IN2_Get_map(0, &c); }, 1, false, true, [&] { return IN2_Put_map(0, 'x', &u); }, "IN2_Put_map"},
        {"trace settings", [] { return IN2_Set_Rm('0'); }, 1, true, true, [] { return IN2_Set_Rm('2'); }, "IN2_Set_Rm"},
        {"write condition", [] { return IN2_Set_rtt_write_condition('1', '0', '0', 0, 0); }, 1, true, false,
         [] { return IN2_Set_rtt_write_condition('0', '3', '0', 0, 0); }, "IN2_Set_rtt_write_condition"},
        {"measurement", [] { return IN2_MPClear('4'); }, 1, true, false, [] { return IN2_MPClear('5'); }, "IN2_MPClear"},
        {"perf event", [] { return IN2_Set_perf_event('0', '1', '0', '0', '0'); }, 1, true, false,
         [] { return IN2_Set_perf_event('0', '0', '0', '6', '0'); }, "IN2_Set_perf_event"},
        {"perf data", [] { return IN2_Set_perf_mode('1', '1'); }, 1, true, false,
         [] {
             double v[2];
             return IN2_Get_perf_data('0', 2, 2, 2, v);
         },
         "IN2_Get_perf_data"},
        // Events are not checked against the kind: a monitor refuses them.
        {"logic", [] {
             std::int32_t l[13];
             return IN2_Get_Logic(6, l);
         },
         0, false, false, [] {
             std::int32_t l[13];
             return IN2_Get_Logic(3, l);
         },
         "IN2_Get_Logic"},
    };
    // A monitor board.
    ASSERT_TRUE(connect({}));
    for (const auto& row : rows) {
        errorState().clear();
        resetFramesSent();
        EXPECT_EQ(row.call(), row.onMonitor) << row.family;
        if (row.emulatorOnly) {
            EXPECT_EQ(framesSent(), 0u) << row.family;
        }
        if (row.onMonitor == 0) {
            EXPECT_EQ(errorState().error(), 16252u) << row.family;
        }
    }
    disconnect();
    // An emulator, stopped and running.
    ASSERT_TRUE(connectEmulator());
    for (const auto& row : rows) {
        errorState().clear();
        EXPECT_EQ(row.call(), 1) << row.family << " " << errorState().error();
        if (!row.bad) continue;
        errorState().clear();
        resetFramesSent();
        EXPECT_EQ(row.bad(), 0) << row.family;
        EXPECT_EQ(errorState().error(), 16208u) << row.family;
        EXPECT_STREQ(errorState().text(0), row.badName) << row.family;
        EXPECT_EQ(framesSent(), 0u) << row.family;
    }
    writeLoopProgram();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    for (const auto& row : rows) {
        if (!row.checksRunning) continue;
        errorState().clear();
        EXPECT_EQ(row.call(), 0) << row.family;
        EXPECT_EQ(errorState().error(), 16213u) << row.family;
    }
    std::int32_t first = 1, second = 1, third = 1;
    EXPECT_EQ(IN2_Get_Break_reason(&first, &second, &third), 1);
    EXPECT_EQ(errorState().error(), 16213u);
    EXPECT_EQ(first + second + third, 0);
    ASSERT_EQ(IN1_Stop_exe(), 1);
    // The stop may have come before the target took a cycle: a run to a
    // breakpoint in the loop always leaves some in the trace.
    std::uint32_t pc = 0;
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    ASSERT_EQ(IN1_Set_BP(0x1006), 1);
    ASSERT_EQ(IN1_Gb_exe(pc), 1);
    ASSERT_TRUE(waitStopped());
    // A reply the monitor refuses: data of a measurement never made.
    double v[3];
    errorState().clear();
    EXPECT_EQ(IN2_Get_perf_data('1', 1, 3, 3, v), 0);
    EXPECT_EQ(errorState().error(), 16230u);
    // No trace, and a cycle outside it.
    std::int32_t a = 0, b = 0;
    ASSERT_EQ(IN2_Get_rtt_area(&a, &b), 1);
    EXPECT_EQ(IN2_Rtt_IsDataAccess(b + 1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(errorState().error(), 16223u);
    IN1_Reset();
    ASSERT_EQ(core::control::targetControl().monitor().trace.clear(), core::monitor::kAnsweredOk);
    EXPECT_EQ(IN2_Get_rtt_area(&a, &b), 0);
    EXPECT_EQ(errorState().error(), 16222u);
}

INSTANTIATE_TEST_SUITE_P(Links, SecondLayer, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
