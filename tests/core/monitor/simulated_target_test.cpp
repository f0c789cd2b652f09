// The monitor protocol end to end: the real transport library, bound as the
// host binds it, talking TCP to the simulated target in its own process.
#include "core/api/env.h"
#include "core/api/in3.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/core_wiring.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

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

}  // namespace
}  // namespace qel::core::monitor::test
