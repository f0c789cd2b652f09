// A process that ends with its connection still open: the core library's
// unload at exit must not reach into the transport library, which the exit
// has already torn down.
#include "platform/system/temporary_files.h"
#include "tests/support/sim_process.h"
#include "tests/support/child_end.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::test {
namespace {

TEST(LibraryExit, AProgramThatExitsWhileConnectedEndsCleanly) {
    std::string why;
    auto sim = SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    ASSERT_TRUE(sim) << why;
    const auto port = sim->tcpPort();
    ASSERT_TRUE(port) << sim->firstLine();

    system::TemporaryFolder folder("qelvar_exit");
    const std::string ini = (folder.path() / "qelvar.ini").string();
    // The target would be stopped on a disconnect: the exit must not try.
    std::ofstream(ini) << "[OTHER]\nSTOPEMULATOR=1\n";
    const std::string portText = std::to_string(*port);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(QEL_EXIT_CLIENT, QEL_EXIT_CLIENT, portText.c_str(), ini.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto end = qel::test::waitForChild(child, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << end.said;
    const int status = end.status;
    EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(sim->terminate(), 0);
}

}  // namespace
}  // namespace qel::test
