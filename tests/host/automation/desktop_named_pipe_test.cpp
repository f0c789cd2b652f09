// The desktop (its own process, served to automation clients, qelvarsim as
// the target) and FIFOs where it expects files: a program named as a FIFO,
// or a FIFO at the settings lock's name when a download writes the
// settings. The desktop answers at once, and every other client is served
// within a second throughout.
#include "tests/host/automation/automation_process_fixture.h"
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/support/desktop_start_files.h"
#include "tests/support/fifo_trap.h"

#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class DesktopNamedPipeTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        init_ = folder_.path() / "init";
        std::filesystem::create_directories(init_);
        const auto built = qel::host::test::buildDuloProgram(folder_.path() / "program");
        if (!built) FAIL() << "gcc -m32 is not usable here";
        program_ = *built;
        std::string why;
        sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        ASSERT_TRUE(sim_) << why;
        const auto port = sim_->tcpPort();
        ASSERT_TRUE(port) << sim_->firstLine();
        // The link to the simulator, no start-up sheets, ELF programs.
        qel::test::writeDefinitionFiles(init_);
        settings::PrivateProfile profile(init_ / "vq_dove.ini");
        qel::test::putTcpLink(profile, *port, qel::test::writeMcuFile(init_));
        profile.putStrings("OTHER", {{"FMT", "3"}, {"OMF", "15"}, {"LOADMODE", "4"}, {"AutoLoad", "0"}});
        // The first client waits for the server by connecting to it.
        spawn({program("qelvar"), "-INITDIR=" + init_.string(), "-Automation"});
    }

    // Sends `method` from `caller` and, until its reply comes (at most
    // `wait`), asks `other` for the PC again and again: each answer must
    // come within a second. The reply; empty when none came.
    static QJsonObject callWhileOthersAreServed(SocketClient& caller, SocketClient& other, const std::string& method,
                                                const QJsonArray& params, std::chrono::milliseconds wait) {
        const int id = caller.send(method, params);
        const auto end = Clock::now() + wait;
        int asked = 0;
        for (;;) {
            const auto start = Clock::now();
            const QJsonObject pc = other.call("Get_PC", {}, 5s);
            const auto took = Clock::now() - start;
            ++asked;
            EXPECT_EQ(pc.value("hr").toInt(-1), 0) << "Get_PC " << asked << " during " << method;
            EXPECT_LT(took, 1s) << "Get_PC " << asked << " during " << method << " took "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
            const QJsonObject reply = caller.reply(id, 50ms);
            if (!reply.isEmpty() || Clock::now() > end) return reply;
        }
    }

    std::filesystem::path init_;
    std::filesystem::path program_;
    std::optional<qel::test::SimProcess> sim_;
};

TEST_F(DesktopNamedPipeTest, AProgramNamedAsAPipeIsRefusedAtOnce) {
    SocketClient loader(socket_, 30s);
    SocketClient other(socket_);
    ASSERT_TRUE(loader.connected() && other.connected());
    qel::test::FifoTrap fifo(folder_.path() / "f.fifo");
    ASSERT_TRUE(fifo);
    // Should the desktop wait in open() for a writer, the trap lets it
    // through after 10 s, and says so.
    qel::test::FifoTrap::Watch watch(fifo, 10s);
    const QJsonObject load =
        callWhileOthersAreServed(loader, other, "LoadFile", {QString::fromStdString(fifo.path().string()), 4}, 30s);
    EXPECT_FALSE(watch.end()) << "the desktop waited in open() for a writer to the FIFO";
    ASSERT_FALSE(load.isEmpty()) << "LoadFile never answered";
    EXPECT_EQ(load.value("hr").toInt(-1), 1);
    EXPECT_EQ(load.value("out").toObject().value("ret").toInt(-1), 0);
    // The desktop goes on: the real program loads.
    const QJsonObject real = loader.call("LoadFile", {QString::fromStdString(program_.string()), 4}, 60s);
    EXPECT_EQ(real.value("out").toObject().value("ret").toInt(-1), 1) << lastErr();
}

TEST_F(DesktopNamedPipeTest, ADownloadWithAPipeAtTheSettingsLockEndsAndNamesTheFailedWrite) {
    SocketClient loader(socket_, 30s);
    SocketClient other(socket_);
    ASSERT_TRUE(loader.connected() && other.connected());
    qel::test::FifoTrap fifo(init_ / "vq_dove.ini.lock");
    ASSERT_TRUE(fifo);
    const auto settingsBefore = std::filesystem::last_write_time(init_ / "vq_dove.ini");
    qel::test::FifoTrap::Watch watch(fifo, 10s);
    const QJsonObject load =
        callWhileOthersAreServed(loader, other, "LoadFile", {QString::fromStdString(program_.string()), 4}, 60s);
    EXPECT_FALSE(watch.end()) << "the desktop waited in open() on the settings lock";
    ASSERT_FALSE(load.isEmpty()) << "the download never ended";
    EXPECT_EQ(load.value("out").toObject().value("ret").toInt(-1), 1) << lastErr();
    // The settings write failed, with its reason, and the file is as it was.
    EXPECT_NE(lastErr().find("vq_dove.ini.lock is not a regular file"), std::string::npos) << lastErr();
    EXPECT_EQ(std::filesystem::last_write_time(init_ / "vq_dove.ini"), settingsBefore);
    EXPECT_TRUE(std::filesystem::is_fifo(init_ / "vq_dove.ini.lock"));
}

}  // namespace
}  // namespace qel::host::automation::test
