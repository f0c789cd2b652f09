// The download end to end: programs loaded through LOAD_File go through the
// monitor's download command and the real transport library to the
// simulated target in its own process, and are read back from its memory.
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/api/in3.h"
#include "core/api/load.h"
#include "core/loaders/intel_hex_reader.h"
#include "core/loaders/srecord_reader.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/core_wiring.h"
#include "core/target/monitor/link/com_link.h"
#include "core/target/monitor/monitor.h"
#include "core/target/target_work_gate.h"
#include "loader_test_support.h"
#include "pipeline_fixture.h"
#include "tests/support/counting_monitor_link.h"
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

namespace qel::core::loaders {
namespace {

class SimulatedDownloadTest : public test::LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        std::string why;
        sim_ = qel::test::SimProcess::launch("qelvarsim", simArguments_, why);
        // Every case here is of the simulated target: without it each fails.
        ASSERT_TRUE(sim_) << "qelvarsim did not start: " << why;
        const auto port = sim_->tcpPort();
        ASSERT_TRUE(port) << "qelvarsim serves no TCP link: " << sim_->firstLine();
        library_ = ::dlopen(QELVAR_LIB_DIR "/libparlex.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        ASSERT_EQ(ENV_SetParlexInstance(library_), 1);
        monitor::connectToCore(monitor::monitor());
        char host[] = "127.0.0.1";
        ASSERT_EQ(coreFrame().transport().entryPoints().open(3, host, *port), 1);
        const std::string settings = folder_.path("qelvar.ini");
        test::writeText(settings, "");
        ENV_SetInitFile(settings.c_str());
        ASSERT_EQ(LOAD_Init(), 1);
        errorState().clear();
    }
    void TearDown() override {
        LOAD_Inval();
        if (library_) {
            coreFrame().transport().entryPoints().close();
            ENV_SetParlexInstance(nullptr);
            ::dlclose(library_);
        }
        sim_.reset();
        LoaderTest::TearDown();
    }

    std::vector<std::uint8_t> targetBytes(std::uint32_t address, std::size_t count) {
        std::vector<std::uint8_t> back(count, 0);
        EXPECT_EQ(in3_DUMP(address, '0', static_cast<std::int32_t>(count), back.data()), '0')
            << errorState().error();
        return back;
    }

    test::TempFolder folder_;
    std::vector<std::string> simArguments_{"--tcp", "0"};

private:
    std::optional<qel::test::SimProcess> sim_;
    void* library_ = nullptr;
};

TEST_F(SimulatedDownloadTest, HexProgramAcrossA64KBoundaryArrivesWhole) {
    const test::ToolProgram& program = test::toolProgram();
    if (!program.ok()) FAIL() << "gcc -m32 or objcopy is not usable here";
    const std::string hex = program.convert(
        "-O ihex --set-start 0 -j .text --change-section-address .text=0x1FFF8", "prog.hex");
    ASSERT_EQ(LOAD_File(hex.c_str(), "", 4, 0, -1, nullptr, 0, "", "Qelvar"), 1)
        << errorState().error();
    EXPECT_EQ(targetBytes(0x1FFF8, program.text().size()), program.text());
}

TEST_F(SimulatedDownloadTest, BinaryOfWholeAndCutWindowsArrivesWhole) {
    std::mt19937 random(5);
    // 64 KB exactly on a window (one piece of 65536 bytes), then the same
    // size one byte later (two pieces).
    for (std::uint32_t at : {0x40000u, 0x60001u}) {
        std::vector<std::uint8_t> data(0x10000);
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        const std::string bin = folder_.path("rom.bin");
        std::ofstream(bin, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        ASSERT_EQ(LOAD_File(bin.c_str(), "", 8, 9, -1, &at, 0, "", ""), 1)
            << std::hex << at << " " << std::dec << errorState().error();
        EXPECT_TRUE(targetBytes(at, data.size()) == data) << std::hex << at;
    }
}

TEST_F(SimulatedDownloadTest, UploadedTargetMemoryReadsBackTheSame) {
    std::vector<std::uint8_t> data(300);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 1);
    const std::string bin = folder_.path("data.bin");
    std::ofstream(bin, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    const std::uint32_t at = 0x12FFF0;
    ASSERT_EQ(LOAD_File(bin.c_str(), "", 8, 9, -1, &at, 0, "", ""), 1) << errorState().error();

    const std::uint32_t end = at + static_cast<std::uint32_t>(data.size()) - 1;
    const std::string mot = folder_.path("up.mot");
    const std::string hex = folder_.path("up.hex");
    ASSERT_EQ(LOAD_UploadMot(at, end, mot.c_str()), 1) << errorState().error();
    ASSERT_EQ(LOAD_UploadHex(at, end, hex.c_str()), 1) << errorState().error();
    for (const auto& [file, reader] :
         {std::pair<std::string, int>{mot, 1}, std::pair<std::string, int>{hex, 0}}) {
        DownloadImage image;
        if (reader == 1) SRecordReader(&image).read(file);
        else IntelHexReader(&image).read(file);
        EXPECT_EQ(test::bytesOf(image), test::bytesAt(at, data)) << file;
    }
}

// A board whose memory ends at 0FFFFFh: the monitor refuses a download
// past it.
class RefusedAreaDownloadTest : public SimulatedDownloadTest {
protected:
    RefusedAreaDownloadTest() { simArguments_ = {"--tcp", "0", "--ram", "0-FFFFF"}; }
};

// A download the monitor refuses ends with the synchronisation mark, whose
// answer comes at once: the load fails with the monitor's refusal, well
// within the download's time-out, and the next load arrives whole.
TEST_F(RefusedAreaDownloadTest, IsResynchronisedAtOnceAndTheNextLoadArrivesWhole) {
    constexpr int kDownloadTimeOut = 6;
    test::writeText(folder_.path("qelvar.ini"),
                    "[OTHER]\nTimeOutOnDownload=" + std::to_string(kDownloadTimeOut) + "\n");
    monitor::ComLink transport(coreFrame().transport());
    qel::test::CountingMonitorLink link(transport, false);
    monitor::monitor().context.protocol.setLink(&link);
    std::vector<std::uint8_t> data(0x300);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 0x21);
    const std::string bin = folder_.path("data.bin");
    std::ofstream(bin, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));

    const std::uint32_t outside = 0x200000;
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t refused = LOAD_File(bin.c_str(), "", 8, 9, -1, &outside, 0, "", "");
    const auto took = std::chrono::steady_clock::now() - start;
    const std::uint32_t refusal = errorState().error();
    const std::string sent = link.sent;
    const std::uint32_t inside = 0x40000;
    const std::int32_t loaded = LOAD_File(bin.c_str(), "", 8, 9, -1, &inside, 0, "", "");
    const std::uint32_t loadError = errorState().error();
    monitor::connectToCore(monitor::monitor());

    EXPECT_EQ(refused, 0);
    constexpr std::uint32_t kAreaRefused = 16356;
    EXPECT_EQ(refusal, kAreaRefused);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.substr(sent.size() - 3), ".)!") << "no mark after the refused download frame";
    EXPECT_LT(took, std::chrono::seconds(kDownloadTimeOut)) << "the mark's answer never came";
    ASSERT_EQ(loaded, 1) << loadError;
    EXPECT_TRUE(targetBytes(inside, data.size()) == data);
}

// The program's data has begun to go to the target: the download command
// is out, and its frame is open until the load ends it.
bool downloading(const qel::test::CountingMonitorLink& link) {
    return link.sent.find("(0B") != std::string::npos;
}

// What the handlers a load's pump runs got back, and what they sent.
struct InsideTheLoad {
    std::int32_t load = -1;
    std::uint32_t loadError = 0;
    std::string loadReason;
    std::int32_t stillLoading = -1;
    int go = -1;
    std::uint32_t goError = 0;
    int stopped = -1;
    std::uint32_t stoppedError = 0;
    int polled = -1;
    std::int32_t pollState = 0;
    int exited = -1;
    std::uint32_t exitError = 0;
    std::int32_t uploaded = -1;
    std::uint32_t uploadError = 0;
    std::size_t uploadBoxes = 1;
    std::size_t sent = 1;
};

// A load holds the target for its length: a second load, a Go, the run
// state queries, an upload and the detach at exit that a client or a window
// starts inside the load's pump find it busy. None of them sends a byte (the
// upload neither opens its box nor writes its file); the first load
// completes with its program in the target and its symbols known.
TEST_F(SimulatedDownloadTest, WorkBegunInsideALoadIsRefusedAndTheLoadCompletes) {
    const std::string& elf = test::dwarfProgram();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    const std::string text = folder_.path("text.bin");
    ASSERT_TRUE(test::run("objcopy -O binary -j .text '" + elf + "' '" + text + "'"));
    const std::vector<std::uint8_t> code = test::readBytes(text);
    ASSERT_FALSE(code.empty());

    monitor::ComLink transport(coreFrame().transport());
    qel::test::CountingMonitorLink link(transport, false);
    monitor::monitor().context.protocol.setLink(&link);
    InsideTheLoad inside;
    qel::test::OnceHandlerPump pump([&] {
        const std::size_t before = link.sent.size();
        inside.load = LOAD_File(elf.c_str(), "", 4, 3, test::kSectionsCrossType, nullptr, 0, "", "Qelvar");
        inside.loadError = errorState().error();
        inside.loadReason = errorState().text(0) ? errorState().text(0) : "";
        inside.stillLoading = LOAD_IsLoading();
        inside.go = IN1_Go_exe(0x10000);
        inside.goError = errorState().error();
        inside.stopped = IN1_Check_running();
        inside.stoppedError = errorState().error();
        inside.polled = IN1_Check_run(&inside.pollState);
        // The desktop closed meanwhile: its detach would empty the tables.
        inside.exited = IN1_Clear_OnExit();
        inside.exitError = errorState().error();
        const std::size_t boxes = ui_->callsOf(ui::UiCall::Kind::OpenProgress).size();
        inside.uploaded = LOAD_UploadBin(0x10000, 0x100FF, folder_.path("inside.bin").c_str());
        inside.uploadError = errorState().error();
        inside.uploadBoxes = ui_->callsOf(ui::UiCall::Kind::OpenProgress).size() - boxes;
        inside.sent = link.sent.size() - before;
    }, [&] { return downloading(link); });
    win::setMessagePump(&pump);
    const std::int32_t outer = LOAD_File(elf.c_str(), "", 4, 3, test::kSectionsCrossType, nullptr, 0, "", "Qelvar");
    win::setMessagePump(nullptr);
    monitor::connectToCore(monitor::monitor());

    ASSERT_TRUE(pump.ran());
    EXPECT_EQ(inside.load, 0);
    EXPECT_EQ(inside.loadError, std::uint32_t(load_errors::kReadFailed));
    EXPECT_EQ(inside.loadReason, kLoadUnderWay);
    EXPECT_EQ(inside.stillLoading, 1);
    EXPECT_EQ(inside.go, 0);
    EXPECT_EQ(inside.goError, kErrTargetWorkUnderWay);
    EXPECT_EQ(inside.stopped, 0);
    EXPECT_EQ(inside.stoppedError, kErrTargetWorkUnderWay);
    EXPECT_EQ(inside.polled, 1);
    EXPECT_EQ(inside.pollState, 260);
    EXPECT_EQ(inside.exited, 0);
    EXPECT_EQ(inside.exitError, kErrTargetWorkUnderWay);
    EXPECT_EQ(inside.uploaded, 0);
    EXPECT_EQ(inside.uploadError, kErrTargetWorkUnderWay);
    EXPECT_EQ(inside.uploadBoxes, 0u);
    EXPECT_FALSE(std::filesystem::exists(folder_.path("inside.bin")));
    EXPECT_EQ(inside.sent, 0u);

    ASSERT_EQ(outer, 1) << errorState().error() << " " << errorState().text(0);
    EXPECT_EQ(LOAD_IsLoading(), 0);
    std::uint32_t counter = 0;
    EXPECT_EQ(LOAD_SymToVal(0, "counter", &counter), 1);
    EXPECT_TRUE(targetBytes(0x10000, code.size()) == code);
    // Nothing was started behind the load: the target is stopped.
    EXPECT_EQ(IN1_Check_running(), 1) << errorState().error();
}

// A stop given while a load downloads ends the load as its Cancel does,
// without a stop command in the download; the next load runs whole.
TEST_F(SimulatedDownloadTest, StopDuringALoadCancelsIt) {
    const std::string& elf = test::dwarfProgram();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    monitor::ComLink transport(coreFrame().transport());
    qel::test::CountingMonitorLink link(transport, false);
    monitor::monitor().context.protocol.setLink(&link);
    int stopped = -1;
    std::size_t sentByStop = 1;
    qel::test::OnceHandlerPump pump([&] {
        const std::size_t before = link.sent.size();
        stopped = IN1_Stop_exe();
        sentByStop = link.sent.size() - before;
    }, [&] { return downloading(link); });
    win::setMessagePump(&pump);
    const std::int32_t cancelled = LOAD_File(elf.c_str(), "", 4, 3, test::kSectionsCrossType, nullptr, 0, "", "");
    const std::uint32_t cancelError = errorState().error();
    win::setMessagePump(nullptr);
    monitor::connectToCore(monitor::monitor());

    ASSERT_TRUE(pump.ran());
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(sentByStop, 0u);
    EXPECT_EQ(cancelled, 0);
    // The download's own answer to its Cancel button.
    constexpr std::uint32_t kDownloadCancelled = 16203;
    EXPECT_EQ(cancelError, kDownloadCancelled);
    EXPECT_EQ(LOAD_IsLoading(), 0);
    ASSERT_EQ(LOAD_File(elf.c_str(), "", 4, 3, test::kSectionsCrossType, nullptr, 0, "", ""), 1)
        << errorState().error();
    std::uint32_t counter = 0;
    EXPECT_EQ(LOAD_SymToVal(0, "counter", &counter), 1);
}

// A STOP given while an upload reads the target ends it as the load's STOP
// does: the call answers 0 with 16203, and the file holds the start of a
// whole upload's, without its end record, so that no one takes it for one.
struct StoppedUpload {
    const char* name;
    std::int32_t (*upload)(std::uint32_t, std::uint32_t, const char*);
};

class SimulatedUploadStopTest : public SimulatedDownloadTest, public ::testing::WithParamInterface<StoppedUpload> {};

TEST_P(SimulatedUploadStopTest, AStopEndsTheUploadWith16203AndNoEndRecord) {
    const StoppedUpload& c = GetParam();
    // More than one piece of every writer, so the upload pumps before its end.
    const std::uint32_t start = 0x400, end = start + 0x1000 - 1;
    const std::string whole = folder_.path("whole");
    ASSERT_EQ(c.upload(start, end, whole.c_str()), 1) << errorState().error();
    int stopped = -1;
    qel::test::OnceHandlerPump pump([&] { stopped = IN1_Stop_exe(); });
    win::setMessagePump(&pump);
    const std::string cut = folder_.path("cut");
    const std::int32_t uploaded = c.upload(start, end, cut.c_str());
    const std::uint32_t error = errorState().error();
    win::setMessagePump(nullptr);

    ASSERT_TRUE(pump.ran()) << "the upload never let an event through";
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(uploaded, 0) << "a stopped upload reported success";
    EXPECT_EQ(error, std::uint32_t(load_errors::kStopped));
    const std::string wholeText = test::readText(whole), cutText = test::readText(cut);
    EXPECT_LT(cutText.size(), wholeText.size()) << "the stopped upload wrote everything, its end record too";
    EXPECT_TRUE(wholeText.compare(0, cutText.size(), cutText) == 0) << "the stopped file is not the whole one's start";
    // The link is in step after the STOP: the next upload is answered whole.
    EXPECT_EQ(c.upload(start, start, whole.c_str()), 1) << errorState().error();
}

INSTANTIATE_TEST_SUITE_P(Writers, SimulatedUploadStopTest,
                         ::testing::Values(StoppedUpload{"Mot", LOAD_UploadMot}, StoppedUpload{"Hex", LOAD_UploadHex},
                                           StoppedUpload{"Bin", LOAD_UploadBin}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel::core::loaders
