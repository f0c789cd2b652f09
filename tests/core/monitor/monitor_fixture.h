// Puts the one monitor on a scripted monitor with a clean state for each test.
#pragma once

#include "core/api/err.h"
#include "core/api/in3.h"
#include "core/target/error_state.h"
#include "core/target/monitor/monitor.h"
#include "reply_bytes.h"
#include "protocol_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::core::monitor::test {

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& m = monitor();
        prepare(link);
        m.context.protocol.setLink(&link);
        m.context.state = MonitorState{};
        m.context.config = MonitorConfig{};
        m.memory.forgetMonitorBank();
        // Waits pass at once: each look at the clock moves it a second on.
        m.context.protocol.setTicks({[this] { return clock_ += 1000; }, [] {}});
        m.context.hooks = MonitorHooks{};
        m.context.hooks.raiseEvent = [this](std::int32_t e) { events.push_back(e); };
        errorState().clear();
    }
    void TearDown() override {
        monitor().context.protocol.setLink(nullptr);
        // A bank set here would change the reads of tests that use the monitor without this fixture.
        monitor().memory.forgetMonitorBank();
    }

    // A monitor that answers only as scripted and answers the host's marks.
    static void prepare(ProtocolMonitor& peer) {
        peer.setMarkReading(ScriptedMonitor::MarkReading::Answers);
        peer.partsApart = true;
        peer.followsTimeOuts = true;
    }

    static std::uint32_t error() { return errorState().error(); }
    static std::int32_t word(MonitorState::Word w) { return monitor().context.state[w]; }
    static void setKind(char kind) { monitor().context.config.words[MonitorConfig::Kind] = kind; }
    // The emulation memory command on bank 0x12, mode 'M' and the areas 1a,
    // 2b, 3c, 4d, of which `areas` are sent.
    static char emulationMemory(std::int32_t areas, char rw) {
        std::int32_t bank = 0x12;
        char mode = 'M';
        std::int32_t values[4] = {1, 2, 3, 4};
        char attributes[4] = {'a', 'b', 'c', 'd'};
        return in3_cmd_15(&bank, &mode, values, attributes, areas, rw);
    }

    ProtocolMonitor link;
    std::vector<std::int32_t> events;

private:
    std::uint32_t clock_ = 0;
};

}  // namespace qel::core::monitor::test
