/*
 * Tests the run-length coding of coverage data, first on its own and then through the commands
 * that read and write it, and after that the RAM monitor commands. A byte that occurs twice in a
 * row is followed by the length of its run. On the link, the coded bytes gain three zero bytes,
 * are escaped and then get a checksum. Several tests check that a length from the monitor cannot
 * write past the caller's buffer.
 */
#include "core/api/in3.h"
#include "core/target/monitor/commands/coverage_codec.h"
#include "monitor_fixture.h"

namespace qel::core::monitor::test {
namespace {

using Coverage = MonitorTest;

std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> v;
    for (const int x : values) v.push_back(static_cast<std::uint8_t>(x));
    return v;
}

// Feeds the decoder one byte at a time and returns nothing unless it reports Complete, so input
// that ends early and a bad run both count as failure.
std::optional<std::vector<std::uint8_t>> decoded(const std::vector<std::uint8_t>& coded,
                                                 std::size_t size) {
    std::size_t p = 0;
    std::vector<std::uint8_t> out(size);
    const auto result = decodeCoverage(
        [&]() -> std::optional<std::uint8_t> {
            if (p >= coded.size()) return std::nullopt;
            return coded[p++];
        },
        out);
    if (result != CoverageDecode::Complete) return std::nullopt;
    return out;
}

TEST(CoverageCodec, ThreeHundredEqualBytes) {
    // The count includes the two bytes before it and stops at 255, so 300 splits into runs of 255
    // and 45.
    const std::vector<std::uint8_t> data(300, 0x7E);
    EXPECT_EQ(encodeCoverage(data), bytes({0x7E, 0x7E, 255, 0x7E, 0x7E, 45}));
}

// The cases cover no runs, runs at the start and at the end, a run longer than 255 and runs of
// zero bytes.
TEST(CoverageCodec, RoundTrips) {
    const std::vector<std::vector<std::uint8_t>> cases = {
        bytes({1, 2, 3, 4}),
        bytes({5, 5, 6}),
        bytes({1, 2, 2}),
        std::vector<std::uint8_t>(300, 9),
        bytes({0, 0, 0, 1, 1, 0, 0}),
    };
    for (const auto& data : cases) {
        auto coded = encodeCoverage(data);
        coded.push_back(0);  // the first of the trailing zeros is read ahead
        EXPECT_EQ(decoded(coded, data.size()), data);
    }
}

// The destination holds 4 bytes: a run of 5 is too long, a run of 0 contradicts the two bytes
// already seen, and a run of exactly 4 fits.
TEST(CoverageCodec, RunsPastTheDestinationOrOfZeroFail) {
    EXPECT_FALSE(decoded(bytes({7, 7, 5, 0}), 4));
    EXPECT_FALSE(decoded(bytes({7, 7, 0, 0}), 4));
    EXPECT_TRUE(decoded(bytes({7, 7, 4, 0}), 4));
}

// The order matters: the zeros are added before escaping, and the four-digit checksum covers the
// escaped characters, not the original bytes.
std::string coverageReply(const std::vector<std::uint8_t>& coded) {
    std::string body(coded.begin(), coded.end());
    body += std::string(3, '\0');
    const std::string travelled = escaped(body);
    return "(0" + travelled + checksumDigits(travelled, 4) + ")";
}

TEST_F(Coverage, ReadDecodesTheRuns) {
    // A length of 128 takes 16 bytes, one bit for each address.
    std::vector<std::uint8_t> memory(16, 0xFF);
    memory[3] = 0x11;
    link.send(coverageReply(encodeCoverage(memory)));
    std::vector<std::uint8_t> out(16);
    EXPECT_EQ(in3_CVDO(0x8000, 128, out.data()), '0');
    EXPECT_EQ(out, memory);
    EXPECT_EQ(link.sent.at(0), "(B200800000080)");
}

// The run of 200 exceeds the 16 bytes that belong to length 128. The 17th byte is a guard and must
// keep 0xEE.
TEST_F(Coverage, ReadWhoseRunOverrunsTheDestinationFails) {
    link.send(coverageReply(bytes({0xFF, 0xFF, 200})));
    std::vector<std::uint8_t> out(17, 0xEE);
    EXPECT_EQ(in3_CVDO(0, 128, out.data()), '{');
    EXPECT_EQ(error(), 16231u);
    EXPECT_EQ(out[16], 0xEE);
}

// 64 equal bytes code to three: 0, 0, 64. The raw read also returns the three trailing zeros, so
// the result is 6. With a capacity of 2 it returns -1.
TEST_F(Coverage, RawReadKeepsTheCodedBytesWithinTheCapacity) {
    const auto coded = encodeCoverage(std::vector<std::uint8_t>(64, 0));
    link.send(coverageReply(coded));
    std::vector<std::uint8_t> out(16, 0xEE);
    EXPECT_EQ(in3_CVDO_raw(0, 512, out.data(), 16), static_cast<std::int32_t>(coded.size() + 3));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 64);

    link.send(coverageReply(coded));
    EXPECT_EQ(in3_CVDO_raw(0, 512, out.data(), 2), -1);
    EXPECT_EQ(error(), 16231u);
}

TEST_F(Coverage, WriteSendsTheCodedDataAndTrailer) {
    link.send("(0)");
    const std::vector<std::uint8_t> data(300, 0x21);
    EXPECT_EQ(in3_CVDI(0x12345, 300, data.data()), '0');
    // The length 6 is given explicitly. 300 bytes of 0x21 become a run of 255 (FF) and one of 45
    // (2D).
    const std::string coded = escaped(std::string("\x21\x21\xFF\x21\x21\x2D", 6) + std::string(3, '\0'));
    EXPECT_EQ(link.sent.back(), "(B312345" + coded + checksumDigits(coded, 4) + ")");
}

// The refusal state '4' is not passed on; the caller gets '{'.
TEST_F(Coverage, WriteRefusedGivesNoReply) {
    link.send("(4)");
    const std::uint8_t data[] = {1};
    EXPECT_EQ(in3_CVDI(0, 1, data), '{');
}

using RamMonitor = MonitorTest;

// RRMO must come first, because RRMD takes its length from there; the 8 passed to RRMD is only the
// capacity of the buffers.
TEST_F(RamMonitor, DataUsesTheRememberedLengthAndSplitsAttributes) {
    link.send("(0)");
    std::int32_t offset = 0x10;
    std::int32_t length = 8;
    ASSERT_EQ(in3_RRMO(&offset, &length, '0'), '0');
    const std::string data = "\x01\x21\x03\x04\x05\x06\x07\x08";
    // Each attribute byte holds four two-bit values, lowest bits first: 0xE4 is 11 10 01 00 and
    // reads 0, 1, 2, 3.
    const std::string attributes = "\xE4\x1B";  // 0,1,2,3 then 3,2,1,0
    const std::string d = escaped(data);
    const std::string a = escaped(attributes);
    link.send("(0" + d + checksumDigits(d, 2) + a + checksumDigits(a, 2) + ")");
    std::vector<std::uint8_t> out(8);
    std::vector<std::uint8_t> access(8);
    EXPECT_EQ(in3_RRMD(out.data(), access.data(), 8), '0');
    EXPECT_EQ(std::string(out.begin(), out.end()), data);
    EXPECT_EQ(access, bytes({0, 1, 2, 3, 3, 2, 1, 0}));
}

// The remembered length 0xFFF is larger than 256, so RRMD fails before sending anything. The
// single frame on the link is the one from RRMO.
TEST_F(RamMonitor, LengthFromTheMonitorBeyondTheCallersBufferFails) {
    link.send("(0010FFF)");
    std::int32_t offset = 0;
    std::int32_t length = 0;
    ASSERT_EQ(in3_RRMO(&offset, &length, '1'), '0');
    EXPECT_EQ(length, 0xFFF);
    std::vector<std::uint8_t> out(256);
    std::vector<std::uint8_t> access(256);
    EXPECT_EQ(in3_RRMD(out.data(), access.data(), 256), '{');
    EXPECT_EQ(error(), 16231u);
    EXPECT_EQ(link.sent.size(), 1u);
}

}  // namespace
}  // namespace qel::core::monitor::test
