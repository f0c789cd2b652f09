// The download end to end: programs loaded through LOAD_File go through the
// monitor's download command and the real transport library to the
// simulated target in its own process, and are read back from its memory.
#include "core/api/env.h"
#include "core/api/in3.h"
#include "core/api/load.h"
#include "core/loaders/intel_hex_reader.h"
#include "core/loaders/srecord_reader.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/core_wiring.h"
#include "core/target/monitor/monitor.h"
#include "loader_test_support.h"
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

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
        sim_ = qel::test::SimProcess::launch("qelvarsim", {"--tcp", "0"}, why);
        if (!sim_) GTEST_SKIP() << why;
        const auto port = sim_->tcpPort();
        if (!port) GTEST_SKIP() << "qelvarsim serves no TCP link in this build";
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

private:
    std::optional<qel::test::SimProcess> sim_;
    void* library_ = nullptr;
};

TEST_F(SimulatedDownloadTest, HexProgramAcrossA64KBoundaryArrivesWhole) {
    const test::ToolProgram& program = test::toolProgram();
    if (!program.ok()) GTEST_SKIP() << "gcc -m32 or objcopy is not usable here";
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

}  // namespace
}  // namespace qel::core::loaders
