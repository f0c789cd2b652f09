// --link settings: the session reaches the target through the link the
// settings name, as the start-up sheet stores it, and starts no simulated
// target of its own.
#include "session_process_fixture.h"
#include "tests/support/sim_process.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
