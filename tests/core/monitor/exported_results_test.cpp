// What the exports give a client of the frame primitives and the commands:
// the numbers and characters it has always compared against, whatever the
// core calls them inside.
#include "core/api/in3.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/monitor/link/command_result.h"
#include "core/target/monitor/link/link_state.h"
#include "monitor_fixture.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

namespace qel::core::monitor::test {
namespace {

// A command's result is no character and a link state no number: a caller
// that compared one with '0' or with 1 would take a reply that never came
// for a state the monitor gave, so such a comparison does not compile.
static_assert(!std::equality_comparable_with<CommandResult, char>);
static_assert(!std::is_convertible_v<CommandResult, char>);
static_assert(!std::is_convertible_v<char, CommandResult>);
static_assert(!std::equality_comparable_with<LinkState, std::int32_t>);
static_assert(!std::is_convertible_v<LinkState, std::int32_t>);

using ExportedResults = MonitorTest;

// A two-byte dump's binary reply: "(0", the data, a checksum as given, and
// what ends it.
std::string dumpReply(const std::string& checksum, const std::string& end) {
    return "(0AB" + checksum + end;
}

TEST_F(ExportedResults, TheEndOfABinaryFrameGivesTheLinkStateAsANumber) {
    const std::string good = checksumDigits("AB", 2);
    const std::string bad = good == "00" ? "01" : "00";
    struct Case {
        const char* name;
        std::string reply;
        std::int32_t end;
    };
    const Case cases[] = {
        {"whole, its checksum right", dumpReply(good, ")"), 1},
        {"its checksum wrong: the command is to be sent again", dumpReply(bad, ")"), -1},
        {"longer than its command asked", dumpReply(good, "x)"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtocolMonitor fresh;
        prepare(fresh);
        monitor().context.protocol.setLink(&fresh);
        fresh.send(c.reply);
        in3_send_command(code::kDump);
        ASSERT_EQ(in3_send_action(), 1) << "the frame did not go";
        ASSERT_EQ(in3_receive_bin_state(), '0') << error();
        std::uint32_t sum = 0;
        EXPECT_EQ(in3_receive_bin_byte(&sum), 'A');
        EXPECT_EQ(in3_receive_bin_byte(&sum), 'B');
        in3_receive_bin_checksum(sum, 2);
        EXPECT_EQ(in3_receive_bin_end(), c.end);
        monitor().context.protocol.setLink(&link);
    }
}

TEST_F(ExportedResults, ABurstsEarlyFlushGivesOneWhetherOrNotItSends) {
    link.send("(0)");
    std::int32_t flushed = -1;
    ASSERT_EQ(in3_MONP_burst(0, 0, nullptr, kDownloadBegin, &flushed), '0');
    ASSERT_EQ(in3_MONP_burst(0, 0, nullptr, kBurstOpenFrame, &flushed), '0');
    EXPECT_EQ(in3_MONP_burst(0, 0, nullptr, kBurstEarlyFlush, &flushed), '\1');
    const std::string record(2040, 'r');
    const auto* data = reinterpret_cast<const std::uint8_t*>(record.data());
    EXPECT_EQ(in3_MONP_burst(0, std::int32_t(record.size()), data, kBurstEarlyFlush, &flushed), '\1');
    EXPECT_EQ(flushed, 1);
}

}  // namespace
}  // namespace qel::core::monitor::test
