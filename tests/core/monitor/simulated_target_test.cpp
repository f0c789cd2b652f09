// The monitor protocol end to end: the real transport library, bound as the
// host binds it, talking TCP to the simulated target in its own process.
#include "core/api/env.h"
#include "core/api/in3.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/core_wiring.h"
#include "core/target/monitor/monitor.h"
#include "core/target/monitor/link/com_link.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/target_work_gate.h"
#include "tests/support/counting_monitor_link.h"
#include "tests/support/sim_process.h"
#include "tests/support/slowed_process.h"
#include "tests/core/target/fake_pump.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>

namespace qel::core::monitor::test {
namespace {

namespace fs = std::filesystem;

class SimulatedTargetTest : public ::testing::Test {
protected:
    void connect(const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = {"--tcp", "0"};
        args.insert(args.end(), options.begin(), options.end());
        std::string why;
        sim_ = qel::test::SimProcess::launch("qelvarsim", args, why);
        if (!sim_) GTEST_SKIP() << why;
        const auto port = sim_->tcpPort();
        if (!port) GTEST_SKIP() << "qelvarsim serves no TCP link in this build";
        library_ = ::dlopen(QELVAR_LIB_DIR "/libparlex.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        ASSERT_EQ(ENV_SetParlexInstance(library_), 1);
        connectToCore(monitor());
        errorState().clear();
        char host[] = "127.0.0.1";
        ASSERT_EQ(coreFrame().transport().entryPoints().open(3, host, *port), 1);
    }
    void TearDown() override {
        if (library_) {
            coreFrame().transport().entryPoints().close();
            ENV_SetParlexInstance(nullptr);
            ::dlclose(library_);
        }
        sim_.reset();
    }

    pid_t simPid() const { return sim_ ? sim_->pid() : -1; }

private:
    std::optional<qel::test::SimProcess> sim_;
    void* library_ = nullptr;
};

TEST_F(SimulatedTargetTest, ConfigurationOfAMonitorKind) {
    connect({"--kind", "F", "--fw-version", "2.10.3"});
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(in3_CONF(), '0') << errorState().error();
    EXPECT_EQ(Conf[18], 'F');
    EXPECT_EQ(Conf[19], 2);
    EXPECT_EQ(Conf[20], 0x10);
    EXPECT_EQ(Conf[21], 3);
    EXPECT_EQ(Info[0], 0);
}

TEST_F(SimulatedTargetTest, DownloadAndDumpOf64KilobytesRoundTrip) {
    connect();
    if (IsSkipped() || HasFatalFailure()) return;
    std::mt19937 random(11);
    std::vector<std::uint8_t> image(0x10000);
    for (auto& b : image) b = static_cast<std::uint8_t>(random());
    // Plenty of bytes that must travel escaped.
    for (std::size_t i = 0; i < image.size(); i += 7) image[i] = 0x21;

    ASSERT_EQ(in3_DWNH(0, 0, nullptr, 265), '0');
    ASSERT_EQ(in3_DWNH(0x120000, 0x10000, image.data(), 266), '0') << errorState().error();
    ASSERT_EQ(in3_DWNH(0, 0, nullptr, 267), '0') << errorState().error();

    std::vector<std::uint8_t> back(0x10000, 0);
    ASSERT_EQ(in3_DUMP(0x120000, '0', 0x10000, back.data()), '0') << errorState().error();
    EXPECT_TRUE(back == image);

    // Words from an odd address give exactly the asked bytes.
    std::vector<std::uint8_t> words(8, 0);
    ASSERT_EQ(in3_DUMP(0x120101, '1', 4, words.data()), '0');
    EXPECT_TRUE(std::equal(words.begin(), words.end(), image.begin() + 0x101));
}

// The simulator answers the synchronisation mark, between frames and in the
// middle of a download frame, which the mark drops: nothing of it is written.
TEST_F(SimulatedTargetTest, AnswersTheSynchronisationMarkAndDropsAFrameLeftInPart) {
    connect();
    if (IsSkipped() || HasFatalFailure()) return;
    // A wait past the mark's answer fails the test rather than holding it.
    coreFrame().transport().setTimeOut(8);
    const std::vector<std::uint8_t> zero(4, 0);
    in3_send_command(code::kResetVector);
    ASSERT_EQ(in3_send_bin_init(), 1) << errorState().error();
    EXPECT_EQ(in3_receive_bin_init(), 1) << errorState().error();

    const std::vector<std::uint8_t> data = {0x21, 0x28, 0x29, 0x1B};
    ASSERT_EQ(in3_DWNH(0, 0, nullptr, 256), '0') << errorState().error();
    ASSERT_EQ(in3_DWNH(0x150000, 4, data.data(), 257), '0');
    // The frame's head and its record go; its end never does.
    ASSERT_TRUE(monitor().context.binary.flush());
    ASSERT_EQ(in3_send_bin_init(), 1) << errorState().error();
    EXPECT_EQ(in3_receive_bin_init(), 1) << errorState().error();

    std::vector<std::uint8_t> back(4, 0xEE);
    ASSERT_EQ(in3_DUMP(0x150000, '0', 4, back.data()), '0') << errorState().error();
    EXPECT_EQ(back, zero);
    ASSERT_EQ(in3_CONF(), '0') << errorState().error();
}

TEST_F(SimulatedTargetTest, FirmwareOfKindAComesFromTheInformationFile) {
    connect({"--kind", "A"});
    if (IsSkipped() || HasFatalFailure()) return;
    const fs::path folder = fs::temp_directory_path() / ("qelvar_sim_fwi_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    monitor().context.hooks.programPath = [folder] { return (folder / "qelvar").string(); };
    ASSERT_EQ(in3_CONF(), '{');
    EXPECT_EQ(errorState().error(), 16206u);

    // Take the identifiers the simulated board reports and name a firmware for them.
    const std::int32_t* w = Conf;
    const std::int32_t key = ((w[25] << 2) | w[26]) * 16 + w[27];
    char line[128];
    std::snprintf(line, sizeof line, "%X,%X,%X,OTHER.S\n%X , %X , %X , FIRM A.S ; ours\n",
                  w[3], w[28], key + 1, w[3], w[28], key);
    std::ofstream(folder / "qelvar.fwi") << "; fixture\n" << line;
    EXPECT_EQ(in3_CONF(), '0') << errorState().error();
    EXPECT_EQ(monitor().configuration.firmwareName(), "FIRMA.S");
    fs::remove_all(folder);
}

namespace {

struct NestingCase {
    const char* where;
    // The link delivers events itself, without marking its wait.
    bool pumpsUnmarked;
};

}  // namespace

// A handler run while a command waits for its reply (a tip's timer, a
// client's read) begins a command of its own: it is refused with 16213
// before a byte goes out, and the command under way gets its own reply.
TEST_F(SimulatedTargetTest, CommandBegunInsideAnotherIsRefusedAndTheFirstGetsItsOwnReply) {
    connect();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<std::uint8_t> first(16), second(16);
    for (std::size_t i = 0; i < first.size(); ++i) {
        first[i] = static_cast<std::uint8_t>(0x10 + i);
        second[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    ASSERT_EQ(in3_DWNH(0, 0, nullptr, 265), '0');
    ASSERT_EQ(in3_DWNH(0x120000, 16, first.data(), 266), '0');
    ASSERT_EQ(in3_DWNH(0x130000, 16, second.data(), 266), '0');
    ASSERT_EQ(in3_DWNH(0, 0, nullptr, 267), '0');

    ComLink transport(coreFrame().transport());
    for (const NestingCase& c : {NestingCase{"the transport's own wait", false},
                                 NestingCase{"a link that pumps unmarked", true}}) {
        SCOPED_TRACE(c.where);
        qel::test::CountingMonitorLink link(transport, c.pumpsUnmarked);
        auto& protocol = monitor().context.protocol;
        protocol.setLink(&link);
        // The target answers nothing until the handler has run: the first
        // command is surely still waiting for its reply then.
        qel::test::HeldProcess held(simPid());
        errorState().clear();
        char nestedState = '0';
        std::uint32_t nestedError = 0;
        std::size_t sentByNested = 1;
        std::vector<std::uint8_t> nestedBytes(16, 0);
        qel::test::OnceHandlerPump pump([&] {
            const std::size_t before = link.sent.size();
            nestedState = in3_DUMP(0x130000, '0', 16, nestedBytes.data());
            nestedError = errorState().error();
            sentByNested = link.sent.size() - before;
            held.release();
        });
        win::setMessagePump(&pump);
        std::vector<std::uint8_t> back(16, 0);
        const char outerState = in3_DUMP(0x120000, '0', 16, back.data());
        win::setMessagePump(nullptr);
        held.release();

        ASSERT_TRUE(pump.ran());
        EXPECT_NE(nestedState, '0');
        EXPECT_EQ(nestedError, kErrTargetWorkUnderWay);
        EXPECT_EQ(sentByNested, 0u) << link.sent;
        EXPECT_EQ(std::count(link.sent.begin(), link.sent.end(), '('), 1) << link.sent;
        EXPECT_TRUE(nestedBytes == std::vector<std::uint8_t>(16, 0));
        ASSERT_EQ(outerState, '0') << errorState().error();
        EXPECT_TRUE(back == first);
        // The refusal was the handler's: the first command's error is its own.
        EXPECT_EQ(errorState().error(), 0u);
        // The link is in step: the refused read, asked again, is answered.
        ASSERT_EQ(in3_DUMP(0x130000, '0', 16, nestedBytes.data()), '0') << errorState().error();
        EXPECT_TRUE(nestedBytes == second);
        protocol.setLink(nullptr);
    }
    connectToCore(monitor());
}

// A macro program's binary frame, sent in calls of its own: the download
// command, its text reply, then the frame of one record up to its ")". Its
// reply is left for a later call.
void sendDownloadFrame(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    in3_send_command(code::kProgramDownload);
    ASSERT_EQ(in3_send_action(), 1) << errorState().error();
    ASSERT_EQ(in3_receive_state(), '0') << errorState().error();
    in3_send_bin_action();
    in3_put_hex_data(address, static_cast<std::uint32_t>(data.size()), data.data());
    in3_send_bin_char('.', nullptr);
    ASSERT_EQ(in3_send_bin_char(')', nullptr), 1) << errorState().error();
}

std::vector<std::uint8_t> bytesFrom(std::uint8_t first) {
    // Clear of the frame marks, so that counting "(" counts frames.
    std::vector<std::uint8_t> bytes(16);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// The reply of a binary frame sent through the split primitives is owed to
// the delivery that sent it, as a text frame's is: a handler its pump
// delivers between its calls is refused and sends nothing, a STOP given
// there waits until the reply has been read, and a caller that returns
// without reading leaves the next command its own reply.
TEST_F(SimulatedTargetTest, ABinaryFrameSentInSplitCallsOwesItsReplyToItsCaller) {
    connect();
    if (IsSkipped() || HasFatalFailure()) return;
    ComLink transport(coreFrame().transport());
    qel::test::CountingMonitorLink link(transport, false);
    auto& protocol = monitor().context.protocol;
    protocol.setLink(&link);
    qel::test::FakePump pump;
    const auto frames = [&] { return std::count(link.sent.begin(), link.sent.end(), '('); };

    // A handler between the frame and its read.
    const std::vector<std::uint8_t> first = bytesFrom(0x30);
    std::vector<std::uint8_t> handlersBytes(16, 0);
    char handlersState = '0', callersState = 0;
    std::uint32_t handlersError = 0;
    std::ptrdiff_t sentByHandler = -1;
    pump.post([&] {
        sendDownloadFrame(0x120000, first);
        const auto before = frames();
        pump.post([&] {
            handlersState = in3_DUMP(0x120000, '0', 16, handlersBytes.data());
            handlersError = errorState().error();
            sentByHandler = frames() - before;
        });
        pump.pumpPending();
        callersState = in3_receive_state();
    });
    pump.pumpPending();
    EXPECT_NE(handlersState, '0');
    EXPECT_EQ(handlersError, kErrTargetWorkUnderWay);
    EXPECT_EQ(sentByHandler, 0) << link.sent;
    EXPECT_EQ(callersState, '0') << errorState().error();

    // A STOP given between the frame and its read; the target runs.
    monitor().context.state[MonitorState::TargetRunning] = 1;
    const std::vector<std::uint8_t> second = bytesFrom(0x50);
    std::optional<win::StopOutcome> outcome;
    std::string sentBeforeRead;
    callersState = 0;
    pump.post([&] {
        sendDownloadFrame(0x130000, second);
        pump.post([&] { outcome = win::requestStop(); });
        pump.pumpPending();
        sentBeforeRead = link.sent;
        callersState = in3_receive_state();
    });
    pump.pumpPending();
    EXPECT_EQ(outcome, win::StopOutcome::Bound) << "the frame's exchange was not under way";
    EXPECT_EQ(sentBeforeRead.find("(35"), std::string::npos) << sentBeforeRead;
    EXPECT_EQ(callersState, '0') << "the stop took the caller's reply: " << errorState().error();
    EXPECT_NE(link.sent.find("(35", sentBeforeRead.size()), std::string::npos) << "the stop was never sent";
    monitor().context.state[MonitorState::TargetRunning] = 0;

    // A caller that returns without reading; the next command, begun by a
    // later event, reads what the first frame wrote.
    const std::vector<std::uint8_t> third = bytesFrom(0x70);
    pump.post([&] { sendDownloadFrame(0x140000, third); });
    pump.pumpPending();
    errorState().clear();
    std::vector<std::uint8_t> back(16, 0);
    char nextState = 0;
    pump.post([&] { nextState = in3_DUMP(0x140000, '0', 16, back.data()); });
    pump.pumpPending();
    EXPECT_EQ(nextState, '0') << errorState().error();
    EXPECT_TRUE(back == third);

    // Each frame went whole: the target holds what each wrote.
    for (const auto& [address, bytes] : {std::pair{0x120000u, first}, std::pair{0x130000u, second}}) {
        ASSERT_EQ(in3_DUMP(address, '0', 16, back.data()), '0') << errorState().error();
        EXPECT_TRUE(back == bytes) << std::hex << address;
    }
    protocol.setLink(nullptr);
    connectToCore(monitor());
}

}  // namespace
}  // namespace qel::core::monitor::test
