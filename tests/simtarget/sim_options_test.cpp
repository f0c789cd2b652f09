/*
 * Checks how parseOptions turns a program's argument list, the program name first, into a
 * SimOptions or a refusal with a reason. The outcome comes back through two channels, the optional
 * and the error string, and the tests hold them to agree: a refusal leaves text in the string.
 * Single cases go through the parse helper, while the table-driven tests call parseOptions
 * themselves so that a failure names the argument or value at fault. Nothing is started or opened
 * here, so a case is just a list of words.
 */
#include "simtarget/sim_options.h"

#include <gtest/gtest.h>

namespace qel::sim {
namespace {

// Adds one check to each call: the error text is empty exactly when options came back. A failure
// here does not end the test, so callers still assert the result before dereferencing it.
std::optional<SimOptions> parse(std::vector<std::string> args) {
    std::string error;
    auto options = parseOptions(args, error);
    EXPECT_EQ(options.has_value(), error.empty()) << error;
    return options;
}

TEST(SimOptions, LinkFromTheProgramNameOrTheArguments) {
    // Only the last part of the path counts: /build/bin/SIMC selects the shared memory link under
    // the name SIMC, with no option given.
    auto byLink = parse({"/build/bin/SIMC"});
    ASSERT_TRUE(byLink);
    EXPECT_EQ(byLink->link, LinkKind::SharedMemory);
    EXPECT_EQ(byLink->simulatorName, "SIMC");

    // The link starts the program with the name as the client wrote it.
    auto lower = parse({"sima"});
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->simulatorName, "SIMA");
    // The same name from both the program and an argument is no conflict, even in another case:
    // SIMD and simd give SIMD.
    auto repeated = parse({"/x/SIMD", "simd"});
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->simulatorName, "SIMD");

    auto tcp = parse({"qelvarsim", "--tcp", "0", "--kind", "A", "--fw-version", "2.1F.03"});
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->link, LinkKind::Tcp);
    EXPECT_EQ(tcp->kind, 'A');
    // The version's parts are read as hexadecimal, so 1F becomes 31.
    EXPECT_EQ(tcp->version, (FirmwareVersion{0x02, 0x1F, 0x03}));
}

TEST(SimOptions, MemoryAreas) {
    // Bounds are hexadecimal without a prefix, and the last address belongs to the area:
    // F80000-FFFFFF keeps FFFFFF as its end, not one past it.
    auto o = parse({"qelvarsim", "--pty", "--sfr", "0-3FF", "--ram", "400-2BFF", "--rom", "F80000-FFFFFF"});
    ASSERT_TRUE(o);
    ASSERT_EQ(o->areas.size(), 3u);
    EXPECT_EQ(o->areas[2].first, 0xF80000u);
    EXPECT_EQ(o->areas[2].last, 0xFFFFFFu);
    EXPECT_EQ(o->areas[2].kind, AreaKind::Rom);
}

TEST(SimOptions, TheDeviceAndDatagramLinks) {
    struct Case {
        std::vector<std::string> args;
        LinkKind link;
        uint32_t base;
    };
    // Links given no port address keep the base 0x378, which is why the UDP and USB rows expect it
    // too. For a card, the base is what follows the colon: 4:FFD0 gives 0xFFD0.
    const Case cases[] = {{{"qelvarsim", "--udp", "0", "--udp-faults"}, LinkKind::Udp, 0x378},
                          {{"qelvarsim", "--usb"}, LinkKind::Usb, 0x378},
                          {{"qelvarsim", "--lpt", "278", "--chain", "3"}, LinkKind::LptDriver, 0x278},
                          {{"qelvarsim", "--lpt-port", "3BC", "--lpt-modes", "nibble,byte"}, LinkKind::LptPort, 0x3BC},
                          {{"qelvarsim", "--card", "4:FFD0"}, LinkKind::Card, 0xFFD0},
                          {{"qelvarsim", "--card-port", "5:100"}, LinkKind::CardPort, 0x100}};
    for (const auto& c : cases) {
        std::string error;
        const auto o = parseOptions(c.args, error);
        ASSERT_TRUE(o) << c.args[1] << ": " << error;
        EXPECT_EQ(o->link, c.link) << c.args[1];
        EXPECT_EQ(o->portBase, c.base) << c.args[1];
    }
    std::string error;
    const auto chain = parseOptions({"qelvarsim", "--lpt", "378", "--chain", "3", "--lpt-modes", "ecp,nibble"}, error);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->chain, 3);
    // The modes stay in the order they were written, so ecp comes before nibble.
    EXPECT_EQ(chain->lptModes, (std::vector<transport::lpt::Mode>{transport::lpt::Mode::Ecp, transport::lpt::Mode::Nibble}));
    EXPECT_EQ(parseOptions({"qelvarsim", "--card", "4:FFD0"}, error)->cardKind, 4);
    EXPECT_TRUE(parseOptions({"qelvarsim", "--udp", "0", "--udp-faults"}, error)->udpFaults);
}

TEST(SimOptions, HelpIsAskedWhereverItStands) {
    std::string error;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"qelvarsim", "--help"}, {"qelvarsim", "-h"}, {"qelvarsim", "--tcp", "0", "--help"}, {"SIMA", "-h"}}) {
        // A bare qelvarsim is refused for want of a link, yet with --help or -h it is accepted.
        const auto options = parseOptions(args, error);
        ASSERT_TRUE(options) << args.back() << ": " << error;
        EXPECT_TRUE(options->help);
    }
    EXPECT_FALSE(parseOptions({"qelvarsim", "--tcp", "0"}, error)->help);
}

// The pause of a slow device link: decimal milliseconds up to ten seconds.
TEST(SimOptions, ThePaceOfADeviceLink) {
    struct Case {
        const char* value;
        std::optional<std::uint32_t> pause;  // none: refused
    };
    // The values sit on the edges: 10000 is the last one taken and 10001 the first refused.
    // 4294967295 still fits 32 bits but is over the limit; 4294967296 would wrap to 0 in 32 bits
    // and must not pass as no pause.
    const Case cases[] = {{"0", 0u},          {"1", 1u},          {"10000", 10000u},       {"10001", std::nullopt},
                          {"4294967295", std::nullopt}, {"4294967296", std::nullopt}, {"-1", std::nullopt},
                          {"", std::nullopt}, {"1A", std::nullopt}, {"0x10", std::nullopt}};
    for (const auto& c : cases) {
        std::string error;
        const auto options = parseOptions({"qelvarsim", "--usb", "--pace", c.value}, error);
        // Both sides must agree before the next line reads c.pause, which is empty for a refused
        // value.
        ASSERT_EQ(options.has_value(), c.pause.has_value()) << c.value << ": " << error;
        if (options) EXPECT_EQ(options->paceMilliseconds, *c.pause) << c.value;
        else EXPECT_NE(error.find("bad pace"), std::string::npos) << c.value << ": " << error;
    }
    const auto none = parse({"qelvarsim", "--usb"});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->paceMilliseconds, 0u) << "no pause unless asked for";
}

TEST(SimOptions, RefusedWithAReason) {
    // Each row breaks one rule: a missing link or value, a number out of range (65536 is one past
    // the last port), a reversed or half-given area, two links at once, or an option that does not
    // go with the chosen link, as --chain does with --lpt but not with --lpt-port. A program name
    // such as SIMA already counts as a link, so adding --tcp makes two.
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
             {"qelvarsim", "--udp", "1", "--tcp", "2"},
             {"qelvarsim", "--tcp", "1", "--udp-faults"},
             {"qelvarsim", "--lpt", "37G"},
             {"qelvarsim", "--lpt", "378", "--lpt-modes", "epp,spp"},
             {"qelvarsim", "--lpt", "378", "--chain", "5"},
             {"qelvarsim", "--lpt-port", "378", "--chain", "2"},
             {"qelvarsim", "--card", "6:100"},
             {"qelvarsim", "--card-port", "5-100"},
             {"qelvarsim", "--usb", "--card", "5:100"},
         }) {
        std::string error;
        EXPECT_FALSE(parseOptions(args, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace qel::sim
