// The serial port kind over qelvarsim's pseudo-terminal.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/error_state.h"
#include "platform/window/window_registry.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/target_fixture.h"

#include <fstream>
#include <optional>
#include <string>

namespace qel::test {
namespace {

class SerialTest : public TargetTest {};

TEST_P(SerialTest, APseudoTerminalConnectsAsTheFirstSerialPort) {
    // Without the monitor's sixteen wake-up bytes (55 ms each).
    connectPty(5);
    if (HasFatalFailure()) return;
    EXPECT_EQ(IN1_Get_ParlexType(), 284);
    EXPECT_EQ(IN2_CheckEmulatorType(), 'F');
    const char* text = nullptr;
    ASSERT_EQ(IN1_GetCommType(&text), 1);
    EXPECT_STREQ(text, "SERIAL:COM1");
    const std::uint8_t data[] = {0x12, 0x34};
    ASSERT_EQ(IN1_Put_Mem(0x8000, 2, data), 1);
    EXPECT_EQ(peek(0x8000, 2), (std::vector<std::uint8_t>{0x12, 0x34}));
}

// The monitor's sixteen wake-up bytes go out 55 ms apart before the first
// command; the test plays the monitor on a pseudo-terminal of its own and
// hangs up once the first command has begun, which ends the connection.
TEST_P(SerialTest, TheWakeUpServesEventsBetweenItsBytesAndSendsThemAll) {
    constexpr std::size_t kWakeUpBytes = 16;
    std::ofstream(iniFile_) << "[OTHER]\nMonitorDebug=0\n[PARLEX]\nPort=0\n";
    testing::PseudoTerminal monitor;
    ASSERT_FALSE(monitor.slavePath().empty());
    std::string sent;
    std::optional<std::size_t> sentWhenFirstServed;
    win::WindowRegistration window;
    // Looks at what came each time the wait serves it, asking to be served
    // again until the first command has begun.
    window = win::windowRegistry().registerWindow([&](const win::WindowMessage&) -> win::LResult {
        sent += monitor.arrived();
        if (!sentWhenFirstServed) sentWhenFirstServed = sent.size();
        if (sent.size() > kWakeUpBytes) monitor.closeMaster();
        else win::postMessage(window.handle(), 0x400, 0, 0);
        return 0;
    });
    win::postMessage(window.handle(), 0x400, 0, 0);
    std::string path = monitor.slavePath();
    char speed[] = "4";
    ASSERT_EQ(IN1_SetEnv("MONTIVO", 5, 0), 1);
    EXPECT_EQ(IN1_Init(284, path.data(), speed), 0) << "nothing answered the first command";
    ASSERT_TRUE(sentWhenFirstServed) << "the posted message was never served";
    EXPECT_LT(*sentWhenFirstServed, kWakeUpBytes) << "the posted message waited for the whole wake-up";
    EXPECT_EQ(sent.substr(0, kWakeUpBytes), std::string(kWakeUpBytes, '\0')) << "the wake-up was cut short";
}

INSTANTIATE_TEST_SUITE_P(Pty, SerialTest, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
