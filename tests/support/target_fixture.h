// A connected target for one test: qelvarsim started as its own process,
// the real transport library bound to the core, events recorded as the
// host's main frame receives them.
#pragma once

#include "platform/ui/recording_ui_services.h"
#include "platform/window/window_registry.h"
#include "tests/support/sim_name_lock.h"
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

enum class Link { Tcp, SharedMemory };

std::string linkName(const ::testing::TestParamInfo<Link>& info);

// The transport library, bound once for the process.
bool bindTransport(std::string& why);

// Monitor frames sent since the last reset of the count.
std::uint64_t framesSent();
void resetFramesSent();

// Makes the monitor's waits (restart after a firmware download) pass at once.
void fastWaits(bool on);

class TargetTest : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator with extra options and connects to it.
    bool connect(const std::vector<std::string>& options, std::int32_t downloadFlag = 0);
    // Starts the simulator only: the connection arguments of IN1_Init.
    bool startSim(const std::vector<std::string>& options, std::string& host, std::string& port);
    // Starts the simulator on a pseudo-terminal and connects over the serial
    // port kind with the time-out `timeOut`, without the monitor's wake-up
    // bytes; `other` holds more lines of the settings' [OTHER] section.
    // Fails the test where it cannot.
    void connectPty(std::int32_t timeOut, const std::string& other = "");
    void disconnect();
    std::vector<std::int32_t> eventsSince(std::size_t from) const;
    std::size_t eventCount() const { return events_.size(); }
    bool hasEvent(std::int32_t code, std::size_t from = 0) const;
    // Polls the run state until the target stops; false when it has not
    // after 30 s, a bound that a loaded machine does not reach by mistake
    // (2 s did, beside a test run on two cores).
    bool waitStopped();

    // Writes bytes with IN1_Put_Mem and checks it answered 1.
    void poke(std::uint32_t address, std::vector<std::uint8_t> bytes);
    std::vector<std::uint8_t> peek(std::uint32_t address, std::uint32_t count);

    // The program of the run-control tests, written into target memory:
    //   001000  JSR.A 002000      loop: call the function
    //   001004  INC.W A0                count the returns
    //   001006  JMP.A 001000            and again
    //   002000  NOP               function
    //   002001  RTS
    // with ISP at 004000 and A0 0.
    void writeLoopProgram();

    // Stops the target on the first instruction of a source line of the
    // loaded program (whose own code need not be the target's): a stub at
    // 005000 jumps there, where a breakpoint stops it, with the frame-base
    // register set first. The line's address; the breakpoint is gone again.
    std::uint32_t stopAtLine(const char* file, std::uint32_t line, std::uint32_t frameBase = 0x7000);

    // The simulator link of these tests; other test programs use other names.
    static constexpr const char* kSimulator = "SIMB";

    std::optional<SimProcess> sim_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    // Runs as the host's handler of each target event, while it is told.
    std::function<void(std::int32_t)> onEvent_;
    std::filesystem::path iniFile_;

private:
    // Held for the whole of a shared-memory test.
    std::optional<SimNameLock> nameLock_;
    std::optional<win::WindowRegistration> frame_;
    std::vector<std::int32_t> events_;
};

}  // namespace qel::test
