// --link settings: the session reaches the target through the link the
// settings name, as the start-up sheet stores it, and starts no simulated
// target of its own.
#include "session_process_fixture.h"
#include "tests/support/sim_process.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace qel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

using SettingsLink = SessionProcessTest;

TEST_F(SettingsLink, ReachesTheTargetOverTheStoredLink) {
    struct Case {
        const char* name;
        std::vector<std::string> simulator;
        // The [PARLEX] keys the start-up sheet stores, from the simulator's
        // first line.
        std::string (*keys)(const SimProcess&);
    };
    const Case cases[] = {
        {"tcp", {"--tcp", "0"},
         [](const SimProcess& sim) {
             return "IF=2\nIPADDR=127.0.0.1\nLANPORT=" + hex(sim.tcpPort().value_or(0)) + "\n";
         }},
        {"serial", {"--pty"},
         [](const SimProcess& sim) { return "IF=1\nPortName=" + sim.firstLine() + "\nBAUDRATE=0\n"; }},
    };
    const auto script = write("version.scr", "version\n");
    for (const Case& c : cases) {
        std::string why;
        auto sim = SimProcess::start("qelvarsim", c.simulator, why);
        ASSERT_TRUE(sim) << c.name << ": " << why;
        const auto settings = write(std::string(c.name) + ".ini", "[PARLEX]\n" + c.keys(*sim));
        const SessionOutcome out =
            runSession("--settings " + quoted(settings) + " --link settings --script " + quoted(script) + " --strict");
        EXPECT_EQ(out.status, 0) << c.name << "\n" << out.output;
        EXPECT_THAT(out.output, HasSubstr("Firmware \"MONTIVO.S\"")) << c.name;
        EXPECT_THAT(out.output, Not(HasSubstr("starting the simulated target"))) << c.name;
    }
}

TEST_F(SettingsLink, APortWhereNothingListensEndsTheSessionWithStatusOneAndTheError) {
    // A port held by a socket that does not listen: a connection is refused.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(held, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const int port = ntohs(address.sin_port);

    const auto settings =
        write("nobody.ini", "[PARLEX]\nIF=2\nIPADDR=127.0.0.1\nLANPORT=" + hex(port) + "\n");
    const auto script = write("version.scr", "version\n");
    const auto started = std::chrono::steady_clock::now();
    const SessionOutcome out = runSession("--settings " + quoted(settings) + " --link settings --script " + quoted(script));
    const auto took = std::chrono::steady_clock::now() - started;
    ::close(held);

    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_THAT(out.output, HasSubstr("ERROR(16005)"));
    EXPECT_THAT(out.output, Not(HasSubstr("Qelvar Debugger")));
    // Refused at once, well inside the LAN link's 15 s time-out to connect.
    EXPECT_LT(took, std::chrono::seconds(15));
}

// The speed the line was last set to, read through a descriptor of the
// test's own on the pseudo-terminal: the session's open leaves it so.
class LineSpeed {
public:
    explicit LineSpeed(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~LineSpeed() {
        if (fd_ >= 0) ::close(fd_);
    }
    LineSpeed(const LineSpeed&) = delete;
    LineSpeed& operator=(const LineSpeed&) = delete;
    bool opened() const { return fd_ >= 0; }
    // A speed no setting gives, so that a line left alone shows.
    bool reset() {
        termios tio{};
        return ::tcgetattr(fd_, &tio) == 0 && ::cfsetospeed(&tio, B300) == 0 && ::cfsetispeed(&tio, B300) == 0 &&
               ::tcsetattr(fd_, TCSANOW, &tio) == 0;
    }
    long baud() const {
        termios tio{};
        if (::tcgetattr(fd_, &tio) != 0) return -1;
        switch (::cfgetospeed(&tio)) {
        case B300: return 300;
        case B1200: return 1200;
        case B2400: return 2400;
        case B4800: return 4800;
        case B9600: return 9600;
        case B19200: return 19200;
        case B38400: return 38400;
        default: return 0;
        }
    }

private:
    int fd_;
};

// The board's monitor stood in for by the simulator on a pseudo-terminal:
// the session connects at the speed the Init sheet shows for the stored
// BAUDRATE, and at 9600 through an emulator whatever it says.
TEST_F(SettingsLink, TheSerialLineRunsAtTheStoredSpeed) {
    struct Case {
        const char* name;
        std::string keys;  // besides IF and PortName
        std::string init;  // the [INIT] section's lines
        long baud;
    };
    const Case cases[] = {
        {"absent, as the sheet shows it", "", "", 38400},
        {"9600", "BAUDRATE=0\n", "", 9600},
        {"19200", "BAUDRATE=1\n", "", 19200},
        {"1200", "BAUDRATE=5\n", "", 1200},
        {"unknown", "BAUDRATE=6\n", "", 9600},
        {"through an emulator", "BAUDRATE=2\n", "USE_EM9300=1\n", 9600},
    };
    std::string why;
    auto sim = SimProcess::start("qelvarsim", {"--pty", "--kind", "1"}, why);
    ASSERT_TRUE(sim) << why;
    LineSpeed line(sim->firstLine());
    ASSERT_TRUE(line.opened()) << "the simulator's pseudo-terminal \"" << sim->firstLine() << "\" did not open";
    const auto script = write("version.scr", "version\n");
    for (const Case& c : cases) {
        ASSERT_TRUE(line.reset()) << c.name;
        const auto settings = write("speed.ini", "[PARLEX]\nIF=1\nPortName=" + sim->firstLine() + "\n" + c.keys +
                                                     (c.init.empty() ? "" : "[INIT]\n" + c.init));
        const SessionOutcome out = runSession("--settings " + quoted(settings) + " --link settings --script " +
                                              quoted(script));
        EXPECT_EQ(line.baud(), c.baud) << c.name << "\n" << out.output;
    }
}

// A stored port name is the port the session opens, or it says the port
// does not open: never another device in its place.
TEST_F(SettingsLink, APortNameOpensThatPortOrNone) {
    std::string why;
    auto sim = SimProcess::start("qelvarsim", {"--pty", "--kind", "1"}, why);
    ASSERT_TRUE(sim) << why;
    // A link to the port, as one a rule of the system's makes for a board;
    // named through the session's working folder, as a path in TMPDIR may
    // be longer than a port name can be.
    std::filesystem::create_symlink(sim->firstLine(), folder() / "board");
    const std::string here = "/proc/self/cwd/";
    const auto script = write("version.scr", "version\n");
    struct Case {
        const char* name;
        std::string portName;
        bool connects;
    };
    const Case cases[] = {
        {"a link to the port by its path", here + "board", true},
        {"the same link by its name alone", "board", false},
        {"a path where there is nothing", here + "no-such-port", false},
        {"a file that is no terminal", here + "version.scr", false},
        {"a desktop name past the system's ports", "COM300", false},
    };
    for (const Case& c : cases) {
        // Another device in the port's place is waited on for the whole
        // time-out, and then says nothing answered: a short one keeps that
        // failure quick.
        const auto settings = write("port.ini", "[OTHER]\nTIMEOUT=3\n[PARLEX]\nIF=1\nBAUDRATE=0\nPortName=" +
                                                    c.portName + "\n");
        const SessionOutcome out = runSession("--settings " + quoted(settings) + " --link settings --script " +
                                              quoted(script));
        if (c.connects) {
            EXPECT_EQ(out.status, 0) << c.name << "\n" << out.output;
            EXPECT_THAT(out.output, HasSubstr("Firmware \"MONTIVOL.S\"")) << c.name;
        } else {
            EXPECT_EQ(out.status, 1) << c.name << "\n" << out.output;
            EXPECT_THAT(out.output, HasSubstr("Can't connect with the target.\nERROR(16005)")) << c.name;
        }
    }
}

// Settings that name no link would send the session to a serial port
// nobody chose: it says that no link is set, and ends with status 1.
TEST_F(SettingsLink, SettingsWithoutALinkSayNoLinkIsSet) {
    const auto script = write("version.scr", "version\n");
    for (const char* text : {"", "[OTHER]\nFMT=3\n", "[PARLEX]\nIPADDR=127.0.0.1\n"}) {
        const auto settings = write("nolink.ini", text);
        const SessionOutcome out =
            runSession("--settings " + quoted(settings) + " --link settings --script " + quoted(script));
        EXPECT_EQ(out.status, 1) << text << out.output;
        EXPECT_THAT(out.output, HasSubstr("no link to the target is set in the settings")) << text;
        EXPECT_THAT(out.output, Not(HasSubstr("ERROR(16005)"))) << text;
    }
}

}  // namespace
}  // namespace qel::test
