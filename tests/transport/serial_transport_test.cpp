/*
 * Exercises the serial link over a pseudo-terminal: the test plays the device on the master side
 * while the link opens the slave path. Some cases go through the COM_ functions, which carry no
 * link object from call to call; others build SerialTransport objects, to set time-outs in
 * milliseconds or to have two links at once. Opening comes before any transfer, and an error code
 * is read right after the call that failed. The last case needs no terminal: it builds a directory
 * tree and checks how COM names map to device paths.
 */
#include "platform/ipc/named_semaphore.h"
#include "platform/system/unique_fd.h"
#include "transport/serial/serial_port_name.h"
#include "transport/serial/serial_transport.h"
#include "transport/transport_error.h"
#include "transport_fixture.h"

#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using namespace qel::transport::error;
using qel::transport::SerialTransport;

class SerialLink : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no case runs without a
        // terminal path.
        ASSERT_FALSE(pty.slavePath().empty());
    }
    // The number goes through unscaled: 960 opens the port, while 9600 is refused.
    int open(int number = 960) { return COM_Open(1, path(), number); }
    // Until the bytes written to the terminal's other side wait on the
    // link, as its poll sees them (at most 5 s).
    static bool bytesWaiting() {
        // The deadline turns bytes that never arrive into a false result the caller can report,
        // instead of an endless loop.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            int pending = 0;
            if (COM_ReceivePolling(&pending) == 1 && pending == 1) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    char* path() { return const_cast<char*>(pty.slavePath().c_str()); }
    PseudoTerminal pty;
};

TEST_F(SerialLink, BlocksTravelBothWaysOverAPseudoTerminal) {
    ASSERT_EQ(open(), 1);
    int kind = 0;
    EXPECT_EQ(COM_Is_Open(&kind), 1);
    EXPECT_EQ(kind, 1);

    EXPECT_EQ(COM_SendBlock("(3300100)", 9), 1);
    EXPECT_EQ(pty.read(9), "(3300100)");

    // Starts at 1, so that the 0 expected below must have been written by the poll.
    int pending = 1;
    EXPECT_EQ(COM_ReceivePolling(&pending), 1);
    EXPECT_EQ(pending, 0);
    pty.write("(0)abcde");
    EXPECT_TRUE(bytesWaiting()) << "the poll never saw the bytes written";
    char buffer[8];
    EXPECT_EQ(COM_ReceiveBlock(buffer, 8), 1);
    EXPECT_EQ(std::string(buffer, 8), "(0)abcde");
    EXPECT_EQ(COM_Close(), 1);
}

TEST_F(SerialLink, ShortReceiveKeepsItsCount) {
    ASSERT_EQ(open(), 1);
    pty.write("12345");
    ASSERT_TRUE(bytesWaiting()) << "the poll never saw the bytes written";
    char buffer[8] = {};
    // Five of the eight bytes asked for are there: the call counts as failed, yet the five bytes
    // and their count stay available to the caller.
    EXPECT_EQ(COM_ReceiveBlock(buffer, 8), 0);
    EXPECT_EQ(COM_GetLastError(), kShortBlock);
    int count = 0;
    EXPECT_EQ(COM_Return_data_size(&count), 1);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(std::string(buffer, 5), "12345");
}

TEST_F(SerialLink, OnlyTheListedRatesOpen) {
    for (int number : {120, 240, 480, 960, 1920, 3840, 5760, 11520}) {
        EXPECT_EQ(open(number), 1) << number;
        // Closed in each round, because a link that is already open refuses another open.
        EXPECT_EQ(COM_Close(), 1) << number;
    }
    for (int number : {9600, 0, -960, 12}) {
        EXPECT_EQ(open(number), 0) << number;
        EXPECT_EQ(COM_GetLastError(), kBadParameter) << number;
    }
}

TEST_F(SerialLink, PortNameLongerThan63CharactersIsRefused) {
    std::string name = "/dev/" + std::string(59, 'x');  // 64 characters
    // The two error codes tell the stages apart: 64 characters fail as a parameter, while 63 pass
    // that check and fail only at connecting.
    EXPECT_EQ(COM_Open(1, name.data(), 960), 0);
    EXPECT_EQ(COM_GetLastError(), kBadParameter);
    name.pop_back();  // 63: accepted as a name, but no such device
    EXPECT_EQ(COM_Open(1, name.data(), 960), 0);
    EXPECT_EQ(COM_GetLastError(), kCannotConnect);
}

// Another program keeps the port open, as the simulator does its
// pseudo-terminal: once the link is closed, the port is no longer held for
// it alone, so that a user without the right to override that may open it
// again.
TEST_F(SerialLink, ClosingLetsThePortGoForOthers) {
    // Opened before the link, since a terminal in exclusive mode refuses further opens from a
    // process without CAP_SYS_ADMIN; a descriptor that is already open can still query the mode.
    // O_NOCTTY keeps the terminal from becoming the controlling one.
    const qel::system::UniqueFd other(::open(path(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(other) << "the pseudo-terminal did not open";
    auto exclusive = [&] {
        // A failed query gives -1, which matches neither the 1 nor the 0 expected below.
        int held = -1;
        return ::ioctl(other.get(), TIOCGEXCL, &held) == 0 ? held : -1;
    };
    // The second round shows that the port can be taken again after a close, and that the mode is
    // set and cleared anew.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(open(), 1) << round;
        EXPECT_EQ(exclusive(), 1) << "the open link does not hold the port for itself, round " << round;
        EXPECT_EQ(COM_Close(), 1) << round;
        EXPECT_EQ(exclusive(), 0) << "the closed link still holds the port for itself, round " << round;
    }
}

TEST_F(SerialLink, SemaphoreHeldByAnotherProcessGives16015) {
    StepPipe taken, done;
    ChildProcess other([&] {
        auto semaphore = qel::ipc::NamedSemaphore::open(qel::transport::kSerialSemaphoreName);
        if (!semaphore || !semaphore->wait(0ms)) return 1;
        // Posted only once the semaphore is held, so the parent's open cannot run too early. The
        // child then stays on done, keeping the semaphore until the parent has checked the
        // refusal.
        taken.post();
        done.await();
        return 0;
    });
    ASSERT_EQ(taken.await(), '!');
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(COM_GetLastError(), kTargetInUse);
    done.post();
    EXPECT_EQ(other.wait(), 0);
    // Released when the other process ends.
    EXPECT_EQ(open(), 1);
}

TEST_F(SerialLink, OpenLinkKeepsASecondLinkObjectOff) {
    SerialTransport first, second;
    ASSERT_EQ(first.Open(1, pty.slavePath().c_str(), 960), 1);
    // An object that is itself open reports kCannotConnect, while another object meets
    // kTargetInUse. The refused reopen must not give up the hold, or the second object's open
    // below would succeed.
    EXPECT_EQ(first.Open(1, pty.slavePath().c_str(), 960), 0);
    EXPECT_EQ(first.lastError(), kCannotConnect);
    EXPECT_EQ(second.Open(1, pty.slavePath().c_str(), 960), 0);
    EXPECT_EQ(second.lastError(), kTargetInUse);
    EXPECT_EQ(first.Close(), 1);
    EXPECT_EQ(first.Close(), 1);  // nothing left to do
    EXPECT_EQ(second.Open(1, pty.slavePath().c_str(), 960), 1);
}

TEST_F(SerialLink, ReceiveTimeOutGives16014NotTimeOut) {
    SerialTransport link;
    ASSERT_EQ(link.Open(1, pty.slavePath().c_str(), 960), 1);
    link.setTimeOutMilliseconds(50ms);
    char buffer[8];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Receive(buffer, 8), 0);
    EXPECT_EQ(link.lastError(), kCannotReceive);
    // The lower bound shows that the receive really waited its 50 ms; the upper one leaves room
    // for a busy machine but catches a wait that ignores the setting.
    EXPECT_GE(elapsedSince(start), 50ms);
    EXPECT_LT(elapsedSince(start), 1s);
}

TEST_F(SerialLink, TargetThatHangsUpEndsTheReceiveAtOnce) {
    SerialTransport link;
    ASSERT_EQ(link.Open(1, pty.slavePath().c_str(), 960), 1);
    // Longer than the 1 s bound below, so a receive that merely ran into its time-out would fail
    // the test.
    link.setTimeOutMilliseconds(2s);
    pty.closeMaster();
    char buffer[8];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Receive(buffer, 8), 0);
    EXPECT_EQ(link.lastError(), kCannotReceive);
    EXPECT_LT(elapsedSince(start), 1s);
    // After the hang-up a send still reports its own error, kCannotSend, rather than repeating the
    // receive's.
    EXPECT_EQ(link.Send("x", 1), 0);
    EXPECT_EQ(link.lastError(), kCannotSend);
}

TEST_F(SerialLink, FloodIsTakenInTheSizesAskedWithoutOverrunningTheBuffer) {
    ASSERT_EQ(open(), 1);
    std::string flood;
    // The repeating alphabet makes lost or reordered bytes show up in the comparison at the end.
    for (int i = 0; i < 3000; ++i) flood += static_cast<char>('A' + i % 26);
    pty.write(flood);
    ASSERT_TRUE(bytesWaiting()) << "the poll never saw the bytes written";
    struct {
        char data[1024];
        char guard[16];
    } buffer;
    // The guard lies directly behind the data, so a receive writing past 1024 bytes would change
    // the pattern checked at the end.
    std::memset(buffer.guard, 0x5A, sizeof buffer.guard);
    std::string got;
    while (got.size() < flood.size()) {
        const int ok = COM_ReceiveBlock(buffer.data, sizeof buffer.data);
        int count = 0;
        COM_Return_data_size(&count);
        // 3000 is no multiple of 1024: after two full reads 952 bytes remain, so a short block is
        // a normal result here. The check for a count above 0 keeps the loop from spinning without
        // progress.
        ASSERT_TRUE(ok || COM_GetLastError() == kShortBlock);
        ASSERT_GT(count, 0);
        got.append(buffer.data, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(got, flood);
    for (char c : buffer.guard) EXPECT_EQ(c, 0x5A);
}

TEST_F(SerialLink, TargetThatStopsReadingEndsTheSendAtItsTimeOut) {
    SerialTransport link;
    ASSERT_EQ(link.Open(1, pty.slavePath().c_str(), 960), 1);
    link.setTimeOutMilliseconds(50ms);
    const std::string block(1 << 20, 'x');  // far beyond what a pty holds
    const auto start = std::chrono::steady_clock::now();
    // Nothing reads the master side, so the 1048576 bytes cannot all drain and the send has to
    // give up.
    EXPECT_EQ(link.Send(block.data(), static_cast<int>(block.size())), 0);
    EXPECT_EQ(link.lastError(), kCannotSend);
    EXPECT_LT(elapsedSince(start), 1s);
}

TEST(SerialPortName, ComNamesCountTheSerialDevicesInNaturalOrder) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // trees.
    const auto root = std::filesystem::temp_directory_path() / ("sysfs-tty-" + std::to_string(getpid()));
    auto add = [&](const std::string& name, bool device, int type) {
        std::filesystem::create_directories(root / name);
        if (device) std::filesystem::create_directories(root / name / "device");
        // A negative type writes no file at all, which differs from type 0: ttyUSB0 without the
        // file is listed, ttyS1 with 0 is not.
        if (type >= 0) std::ofstream(root / name / "type") << type << "\n";
    };
    add("ttyS0", true, 4);
    add("ttyS1", true, 0);  // no UART behind it
    add("ttyS10", true, 4);
    add("ttyS2", true, 4);
    add("ttyUSB0", true, -1);
    add("tty0", false, -1);  // a console, not a port
    const auto devices = qel::transport::listSerialDevices(root);
    // Removed before the lookups, which therefore work from the collected list alone.
    std::filesystem::remove_all(root);

    const std::vector<std::string> expected = {"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0"};
    EXPECT_EQ(devices, expected);
    // Numbers count positions in the list, from 1: COM3 is the third entry, ttyS10, not ttyS3.
    // Four devices leave COM5 without a path, and a name starting with /dev/ comes back unchanged.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"COM1", "/dev/ttyS0"},   {"COM3", "/dev/ttyS10"}, {"com4", "/dev/ttyUSB0"},
        {"COM5", std::nullopt},   {"COM0", std::nullopt},  {"/dev/pts/7", "/dev/pts/7"},
        {"COMX", std::nullopt},   {"ttyS0", std::nullopt}, {"", std::nullopt}};
    for (const auto& [name, path] : cases)
        EXPECT_EQ(qel::transport::serialDevicePath(name, devices), path) << name;
}

}  // namespace
}  // namespace qel::testing
