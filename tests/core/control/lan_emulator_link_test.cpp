// The core library over the LAN emulator's UDP link, which only callers of
// COM_Open reach: the configuration, a 64 KB round trip through target
// memory and a firmware download, all through the bound transport library.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/api/in3.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"

#include <cstdio>
#include <algorithm>

namespace qel::test {
namespace {

class LanEmulatorCore : public TargetTest {
protected:
    bool openLan() {
        std::string why;
        sim_ = SimProcess::start("qelvarsim", {"--udp", "0"}, why);
        if (!sim_ || !sim_->tcpPort()) {
            ADD_FAILURE() << why;
            return false;
        }
        auto& target = core::control::targetControl();
        target.attachLink();
        std::string host = "127.0.0.1";
        return target.link().open(2, host.data(), *sim_->tcpPort());
    }
    void TearDown() override {
        auto& link = core::control::targetControl().link();
        if (link.isOpen()) link.close();
        TargetTest::TearDown();
    }
};

TEST_P(LanEmulatorCore, ConfigurationMemoryAndFirmwareDownloadTravelOverUdp) {
    ASSERT_TRUE(openLan());
    EXPECT_EQ(in3_CONF(), '0') << core::errorState().error();

    // A pattern at each end of a 64 KB window, read back whole.
    const std::vector<std::uint8_t> head{1, 2, 3, 4, 5, 6, 7, 8}, tail{0xFE, 0xED, 0xFA, 0xCE};
    ASSERT_EQ(IN1_Put_Mem(0x20000, std::uint32_t(head.size()), head.data()), 1) << core::errorState().error();
    ASSERT_EQ(IN1_Put_Mem(0x2FFFC, std::uint32_t(tail.size()), tail.data()), 1) << core::errorState().error();
    std::vector<std::uint8_t> dump(65536);
    // One memory call moves less than 64 KB: two halves.
    constexpr std::uint32_t kHalf = 32768;
    for (std::uint32_t half = 0; half < 2; ++half)
        ASSERT_EQ(IN1_Get_MemNC(0x20000 + half * kHalf, kHalf, dump.data() + half * kHalf), 1)
            << core::errorState().error();
    std::vector<std::uint8_t> expected(65536, 0);
    std::copy(head.begin(), head.end(), expected.begin());
    std::copy(tail.begin(), tail.end(), expected.end() - 4);
    EXPECT_EQ(dump, expected);

    fastWaits(true);
    const std::string path = binDir() + "/MONTIVO.S";
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(IN2_Download_monitorfile(file, path.c_str(), nullptr), 1) << core::errorState().error();
    std::fclose(file);
    EXPECT_EQ(in3_CONF(), '0');
}

INSTANTIATE_TEST_SUITE_P(Udp, LanEmulatorCore, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
