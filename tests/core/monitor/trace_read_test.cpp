/*
 * Exercises in3_RD against a scripted link: the request it sends, the decoding of the records, the
 * retry after a bad checksum and the refusal of impossible counts. The expected replies are built
 * from kCycles: columnsOf lays a record out as bytes, and traceReply escapes them and adds the
 * column checksums. The kind set before a read decides the record's shape, so the kind and the
 * reply's `full` flag must agree: 'B' goes with the full record, 'A' with the short one.
 */
#include "core/api/in3.h"
#include "core/target/monitor/link/monitor_state_table.h"
#include "monitor_fixture.h"

#include <array>

namespace qel::core::monitor::test {
namespace {

using TraceRead = MonitorTest;

// Two records of every field, chosen so that some bytes need escaping.
struct Cycle {
    // Only the low 24 bits travel, so a larger value would not come back equal.
    std::uint32_t address;
    std::uint16_t data;
    std::uint16_t status;
    std::uint8_t extra1;
    // Travels as five bytes, so it must stay below 2^40.
    std::uint64_t time;
    std::uint8_t extra2;
};
constexpr std::array<Cycle, 2> kCycles{{
    {0x123456, 0x2111, 0xABCD, 0x13, 0x0102030405ull, 0x7F},
    {0xFE1B00, 0x0029, 0x1100, 0x42, 0xFFEEDDCC1Bull, 0x21},
}};

// Bytes go high first: address 0x123456 gives 12, 34, 56. A short record has 7 bytes and a full
// one 14, which is also the number of checksums in the reply.
std::vector<std::uint8_t> columnsOf(const Cycle& c, bool full) {
    std::vector<std::uint8_t> b{std::uint8_t(c.address >> 16), std::uint8_t(c.address >> 8),
                                std::uint8_t(c.address),       std::uint8_t(c.data >> 8),
                                std::uint8_t(c.data),          std::uint8_t(c.status >> 8),
                                std::uint8_t(c.status)};
    if (full) {
        b.push_back(c.extra1);
        for (int shift = 32; shift >= 0; shift -= 8) b.push_back(std::uint8_t(c.time >> shift));
        b.push_back(c.extra2);
    }
    return b;
}

// The whole "77" reply: the records as they travel, then one checksum per
// byte column over that column's travelling characters.
std::string traceReply(bool full) {
    std::string body;
    std::vector<std::string> column;
    for (const auto& cycle : kCycles) {
        const auto bytes = columnsOf(cycle, full);
        column.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::string travelled = escaped(std::string(1, char(bytes[i])));
            body += travelled;
            // The sum runs over the escaped form, so a byte that needs escaping adds more than one
            // character to its column.
            column[i] += travelled;
        }
    }
    for (const auto& c : column) body += checksumDigits(c, 2);
    return "(0" + body + ")";
}

// The start is sent as four hex digits in two's complement, -5 as FFFB, then the count 0002 and
// the mask: E0 for 'A', 00 for 'B'.
TEST_F(TraceRead, RequestCarriesTheFieldMaskOfTheKind) {
    for (const auto& [kind, request] : {std::pair{'A', "(77FFFB0002E0)"}, {'B', "(77FFFB000200)"}}) {
        SCOPED_TRACE(kind);
        link.sent.clear();
        setKind(kind);
        // A refusal, read whole: the link stays in step for the next kind.
        link.send("(B)");
        std::array<in3_trace_cycle, 2> out{};
        in3_RD(-5, 2, out.data(), 2);
        ASSERT_FALSE(link.sent.empty());
        EXPECT_EQ(link.sent.front(), request);
    }
}

TEST_F(TraceRead, TwoCyclesDecodedForEachMask) {
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "all fields" : "kind A");
        setKind(full ? 'B' : 'A');
        link.send(traceReply(full));
        std::array<in3_trace_cycle, 3> out{};
        // A sentinel in the spare third entry, which the capacity of 3 would allow to be written.
        out[2].address = 0xDEAD;
        ASSERT_EQ(in3_RD(0, 2, out.data(), 3), '0');
        for (std::size_t i = 0; i < kCycles.size(); ++i) {
            const Cycle& want = kCycles[i];
            EXPECT_EQ(out[i].address, want.address);
            EXPECT_EQ(out[i].data, want.data);
            EXPECT_EQ(out[i].status, want.status);
            EXPECT_EQ(out[i].extra1, full ? want.extra1 : 0);
            EXPECT_EQ(out[i].time, full ? want.time : 0);
            EXPECT_EQ(out[i].extra2, full ? want.extra2 : 0);
        }
        // Only the asked records are written.
        EXPECT_EQ(out[2].address, 0xDEADu);
    }
}

TEST_F(TraceRead, ColumnChecksumMismatchIsReSentOnce) {
    setKind('B');
    const std::string good = traceReply(true);
    // The first column's checksum is wrong; the records themselves are read
    // by length, so ")" inside them is never taken for the end.
    std::string bad = good;
    // Steps back over the closing ")" and 14 checksums of two digits, to the first digit of the
    // first one.
    bad[bad.size() - 1 - 14 * 2] ^= 1;
    link.send(bad);
    link.send(good);
    std::array<in3_trace_cycle, 2> out{};
    EXPECT_EQ(in3_RD(0, 2, out.data(), 2), '0');
    EXPECT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(out[1].time, kCycles[1].time);

    // With both replies bad, the read fails after its second send and leaves the caller's first
    // record unwritten.
    link.sent.clear();
    link.send(bad);
    link.send(bad);
    std::array<in3_trace_cycle, 2> untouched{};
    EXPECT_EQ(in3_RD(0, 2, untouched.data(), 2), '{');
    EXPECT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(untouched[0].address, 0u);
}

TEST_F(TraceRead, CountBeyondCapacityOrBlockIsRefusedBeforeSending) {
    std::vector<in3_trace_cycle> out(200);
    // The cases are a count above the capacity, one that fits the capacity but not a block, and a
    // negative one.
    for (const auto& [count, capacity] : {std::pair{3, 2}, {129, 200}, {-1, 2}}) {
        SCOPED_TRACE(count);
        errorState().clear();
        EXPECT_EQ(in3_RD(0, count, out.data(), capacity), '{');
        EXPECT_EQ(error(), kErrUndefinedMonitorData);
        EXPECT_TRUE(link.sent.empty());
    }
    EXPECT_EQ(in3_RD(0, 1, nullptr, 1), '{');
    EXPECT_TRUE(link.sent.empty());
}

}  // namespace
}  // namespace qel::core::monitor::test
