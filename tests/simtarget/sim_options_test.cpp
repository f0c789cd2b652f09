#include "simtarget/sim_options.h"

#include <gtest/gtest.h>

namespace qel::sim {
namespace {

std::optional<SimOptions> parse(std::vector<std::string> args) {
    std::string error;
    auto options = parseOptions(args, error);
    EXPECT_EQ(options.has_value(), error.empty()) << error;
    return options;
}

TEST(SimOptions, LinkFromTheProgramNameOrTheArguments) {
    auto byLink = parse({"/build/bin/SIMC"});
    ASSERT_TRUE(byLink);
    EXPECT_EQ(byLink->link, LinkKind::SharedMemory);
    EXPECT_EQ(byLink->simulatorName, "SIMC");

    // The link starts the program with the name as the client wrote it.
    auto lower = parse({"sima"});
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->simulatorName, "SIMA");
    auto repeated = parse({"/x/SIMD", "simd"});
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->simulatorName, "SIMD");

    auto tcp = parse({"qelvarsim", "--tcp", "0", "--kind", "A", "--fw-version", "2.1F.03"});
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->link, LinkKind::Tcp);
    EXPECT_EQ(tcp->kind, 'A');
    EXPECT_EQ(tcp->version, (FirmwareVersion{0x02, 0x1F, 0x03}));
}

TEST(SimOptions, MemoryAreas) {
    auto o = parse({"qelvarsim", "--pty", "--sfr", "0-3FF", "--ram", "400-2BFF", "--rom", "F80000-FFFFFF"});
    ASSERT_TRUE(o);
    ASSERT_EQ(o->areas.size(), 3u);
    EXPECT_EQ(o->areas[2].first, 0xF80000u);
    EXPECT_EQ(o->areas[2].last, 0xFFFFFFu);
    EXPECT_EQ(o->areas[2].kind, AreaKind::Rom);
}

TEST(SimOptions, RefusedWithAReason) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"qelvarsim"},
             {"qelvarsim", "--tcp"},
             {"qelvarsim", "--tcp", "65536"},
             {"qelvarsim", "--tcp", "80x"},
             {"qelvarsim", "--tcp", "1", "--pty"},
             {"/x/SIMA", "--tcp", "1"},
             {"qelvarsim", "SIMA", "SIMB"},
             {"qelvarsim", "SIMH"},
             {"qelvarsim", "--pty", "--kind", "5"},
             {"qelvarsim", "--pty", "--bus8", "3000-2000"},
             {"qelvarsim", "--pty", "--fw-version", "1.2"},
             {"qelvarsim", "--pty", "--fw-version", "1.2.100"},
             {"qelvarsim", "--pty", "--ram", "2000-1000"},
             {"qelvarsim", "--pty", "--ram", "0-1000000"},
             {"qelvarsim", "--pty", "--rom", "F80000"},
             {"qelvarsim", "--pty", "--verbose"},
         }) {
        std::string error;
        EXPECT_FALSE(parseOptions(args, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace qel::sim
