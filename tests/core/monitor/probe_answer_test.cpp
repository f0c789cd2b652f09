// The probe's answer is taken at the very ")" that ends it, whatever came
// before it, and only there: not one that another reply could give in its
// place (a dump of another length, a refusal by state, a checksum that does
// not fit, another configuration), and not a pair of dumps apart.
#include "core/target/monitor/link/probe_answer.h"
#include "reply_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::core::monitor::test {
namespace {

const std::string kConfiguration = "(0A120A0123456789AB01020304051010203XY)";

// Where the answer was taken in `arriving`, if at all.
std::optional<std::size_t> takenAt(const std::string& configuration, std::vector<std::uint16_t> counts,
                                   const std::string& arriving) {
    ProbeAnswer answer(configuration, std::move(counts));
    for (std::size_t i = 0; i < arriving.size(); ++i)
        if (answer.take(arriving[i])) return i;
    return std::nullopt;
}

// A dump's answer whose data hold frame marks, a "!" and the escape.
std::string dump(std::uint16_t count, int checksumOff = 0, char state = '0') {
    std::string data;
    for (std::uint32_t i = 0; i < count; ++i) data.push_back("()!\x1B" "0"[i % 5]);
    const std::string travelled = escaped(data);
    std::uint32_t sum = 0;
    for (const char c : travelled) sum += static_cast<std::uint8_t>(c);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", (checksumOf(sum, 2) + 256u + unsigned(checksumOff)) & 0xFFu);
    return "(" + std::string(1, state) + travelled + digits + ")";
}

TEST(ProbeAnswer, IsTakenAtTheCloseThatEndsItAndOnlyThere) {
    std::string otherStatus = kConfiguration;
    otherStatus[otherStatus.size() - 3] = 'Q';
    std::string otherField = kConfiguration;
    otherField[4] ^= 0x01;
    const struct {
        const char* name;
        std::string configuration;
        std::vector<std::uint16_t> counts;
        std::string arriving;
        // The answer's last byte is the last one of `arriving`.
        bool taken;
    } cases[] = {
        {"one dump", "", {1}, dump(1), true},
        {"one dump of no data", "", {0}, dump(0), true},
        {"one dump behind noise and owed replies", "", {3}, "x!~)" + dump(2) + "(Q)" + dump(3), true},
        {"one dump of another count", "", {3}, dump(2), false},
        {"one dump one byte short", "", {3}, dump(3).substr(0, dump(3).size() - 1), false},
        {"a checksum one over", "", {3}, dump(3, 1), false},
        {"a checksum one under", "", {3}, dump(3, -1), false},
        {"a refusal by state", "", {3}, dump(3, 0, '1'), false},
        {"two dumps back to back", "", {1, 2}, dump(1) + dump(2), true},
        {"two dumps apart", "", {1, 2}, dump(1) + "x" + dump(2), false},
        {"two dumps the other way round", "", {1, 2}, dump(2) + dump(1), false},
        {"the second dump refused by state", "", {1, 0}, dump(1) + "(1FF)", false},
        {"the second dump alone", "", {1, 2}, dump(2), false},
        {"the configuration and a dump", kConfiguration, {1}, kConfiguration + dump(1), true},
        {"the configuration with other status characters", kConfiguration, {1}, otherStatus + dump(1), true},
        {"the configuration with a field changed", kConfiguration, {1}, otherField + dump(1), false},
        {"the dump without the configuration", kConfiguration, {1}, "x" + dump(1), false},
        {"the configuration and two dumps", kConfiguration, {4, 5}, kConfiguration + dump(4) + dump(5), true},
        {"the largest count", "", {std::uint16_t(0xFFFF)}, dump(0xFFFF), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto at = takenAt(k.configuration, k.counts, k.arriving);
        if (k.taken) {
            ASSERT_TRUE(at.has_value()) << "never taken";
            EXPECT_EQ(*at, k.arriving.size() - 1) << "taken before its end";
        } else {
            EXPECT_FALSE(at.has_value()) << "taken at " << *at;
        }
    }
}

}  // namespace
}  // namespace qel::core::monitor::test
