// A logout or a `kill` (SIGTERM, SIGHUP) ends a person's desktop as File >
// Exit does, asking nothing: a command that runs is stopped, the settings are saved and the runtime folder is left empty; the
// program ends with status 0.
#include "tests/host/automation/person_desktop_fixture.h"
#include "tests/support/time_scale.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;

// The alias the session adds: the desktop keeps it only at its close.
constexpr const char* kAlias = "alias000=endq radix";

struct Ending {
    const char* name;
    int signal;
    // What runs when the signal comes.
    enum class Under { Nothing, Command } under;
};

class DesktopEndingSignalTest : public PersonDesktopTest, public ::testing::WithParamInterface<Ending> {
protected:
    std::string savedSettings() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(init_)) {
            if (entry.path().extension() == ".ini") all += readAll(entry.path());
        }
        return all;
    }
};

TEST_P(DesktopEndingSignalTest, EndsAsItsCloseDoesAskingNothing) {
    if (HasFatalFailure() || !sim_) return;
    const Ending ending = GetParam();
    SocketClient client(socket_, scaled(30s), desktop_);
    ASSERT_TRUE(client.connected()) << client.whyNot() << ", having written:\n" << lastErr();
    ASSERT_EQ(ret(client.call("Cmd_parse", {"alias endq, radix"}, scaled(10s))), 1) << lastErr();
    SocketClient worker(socket_);
    switch (ending.under) {
        case Ending::Under::Nothing: break;
        case Ending::Under::Command:
        {
            const int id = worker.send("Cmd_parse", {"sleep 600"});
            ASSERT_TRUE(takenWithin(worker, scaled(5s))) << "the command was never taken";
            ASSERT_FALSE(answered(worker.reply(id, 300ms))) << "the command did not run";
            break;
        }
    }
    ASSERT_TRUE(savedSettings().find(kAlias) == std::string::npos) << "kept before the close";
    ASSERT_EQ(::kill(desktop_, ending.signal), 0);
    const int status = waitFor(desktop_, scaled(20s));
    EXPECT_EQ(status, 0) << "-1: it did not end in time, 128: the signal ended it\n" << lastErr();
    EXPECT_NE(savedSettings().find(kAlias), std::string::npos) << "the settings were not saved";
    std::error_code error;
    const auto runtime = runtime_ / "qelvar" / "vq_dove";
    EXPECT_TRUE(!std::filesystem::exists(runtime, error) || std::filesystem::is_empty(runtime, error))
        << "left in the runtime folder: " << std::filesystem::directory_iterator(runtime, error)->path();
}

INSTANTIATE_TEST_SUITE_P(Ends, DesktopEndingSignalTest,
                         ::testing::Values(Ending{"TerminatedIdle", SIGTERM, Ending::Under::Nothing},
                                           Ending{"HungUpIdle", SIGHUP, Ending::Under::Nothing},
                                           Ending{"TerminatedDuringACommand", SIGTERM, Ending::Under::Command}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel::host::automation::test
