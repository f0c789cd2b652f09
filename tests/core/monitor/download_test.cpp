/*
 * Exercises the block downloads, where the last argument selects the step: opening, adding data or
 * ending. Data is packed into frames of several records, each with address, count, escaped bytes
 * and checksum. The tests take the sent frames apart again and check size limits, refusals and the
 * state words left behind.
 */
#include "core/api/in3.h"
#include "monitor_fixture.h"

#include <random>

namespace qel::core::monitor::test {
namespace {

using Download = MonitorTest;

struct Record {
    std::uint32_t address;
    std::string data;
};

// Takes a download frame apart by length, checking each record's checksum.
std::vector<Record> parseFrame(const std::string& frame, std::size_t& recordCharacters) {
    std::vector<Record> records;
    EXPECT_EQ(frame.substr(0, 3), "(0B");
    std::size_t p = 3;
    recordCharacters = 0;
    // The dot is looked for only between records, so a dot inside the data does not end the frame.
    while (p < frame.size() && frame[p] != '.') {
        const std::size_t start = p;
        Record r{static_cast<std::uint32_t>(std::stoul(frame.substr(p, 6), nullptr, 16)), {}};
        std::size_t count = std::stoul(frame.substr(p + 6, 4), nullptr, 16);
        // Four digits cannot express 0x10000, so a count of 0 stands for it.
        if (count == 0) count = 0x10000;
        p += 10;
        std::uint32_t sum = 0;
        // The count is of decoded bytes. An escaped byte takes two characters in the frame but
        // adds one to the data.
        while (r.data.size() < count) {
            auto c = static_cast<std::uint8_t>(frame.at(p++));
            sum += c;
            if (c == 0x1B) {
                // The letter after 0x1B is the byte plus 0x40. Both characters enter the sum,
                // since the checksum covers what is sent.
                const auto letter = static_cast<std::uint8_t>(frame.at(p++));
                sum += letter;
                c = static_cast<std::uint8_t>(letter - 0x40);
            }
            r.data.push_back(static_cast<char>(c));
        }
        char digits[3];
        // The checksum is the two's complement of the sum: a single byte 0xAA gives 56.
        std::snprintf(digits, sizeof digits, "%02X", (0u - sum) & 0xFF);
        EXPECT_EQ(frame.substr(p, 2), digits);
        p += 2;
        recordCharacters += p - start;
        records.push_back(std::move(r));
    }
    EXPECT_EQ(frame.substr(p), ".)");
    return records;
}

TEST_F(Download, PackedFramesStayWithinTheLimitAndCarryEveryByte) {
    // Many reserved bytes, so that escapes decide where records end.
    std::mt19937 random(7);
    std::string image(10000, '\0');
    for (auto& c : image) {
        const int pick = static_cast<int>(random() % 4);
        // About half of the bytes are forced to a reserved value. The fixed seed gives the same
        // image in every run.
        c = pick == 0 ? '\x21' : pick == 1 ? '\x1B' : static_cast<char>(random());
    }
    for (int i = 0; i < 20; ++i) link.send("(0)");
    EXPECT_EQ(in3_DWNH(0, 0, nullptr, 265), '0');
    const auto* data = reinterpret_cast<const std::uint8_t*>(image.data());
    EXPECT_EQ(in3_DWNH(0x10000, 6000, data, 266), '0');
    // The second part continues where the first ended, so the addresses in the frames must run on
    // without a gap.
    EXPECT_EQ(in3_DWNH(0x10000 + 6000, 4000, data + 6000, 266), '0');
    EXPECT_EQ(in3_DWNH(0, 0, nullptr, 267), '0');

    std::string rebuilt;
    std::uint32_t next = 0x10000;
    bool sawEmptyFrame = false;
    for (const auto& block : link.sent) {
        if (block == "(0B)") continue;  // the text command that opens a frame
        EXPECT_LE(block.size(), 2048u);
        if (block == "(0B.)") {
            sawEmptyFrame = true;
            continue;
        }
        std::size_t recordCharacters = 0;
        for (const auto& r : parseFrame(block, recordCharacters)) {
            EXPECT_EQ(r.address, next);
            next += static_cast<std::uint32_t>(r.data.size());
            rebuilt += r.data;
        }
        // Of the 2048 characters, 5 go to "(0B" and ".)", which leaves 2043 for records.
        EXPECT_LE(recordCharacters, 2043u);
    }
    EXPECT_TRUE(sawEmptyFrame);
    EXPECT_EQ(link.sent.back(), "(0B.)");
    EXPECT_EQ(rebuilt, image);
}

// Step 265 sends nothing and returns '0'. The opening command goes out with the first data, so the
// refusal appears there and no data follows.
TEST_F(Download, RefusedDownloadStartReturnsTheState) {
    link.send("(4)");
    const std::uint8_t byte = 1;
    EXPECT_EQ(in3_DWNH(0, 0, nullptr, 265), '0');
    EXPECT_EQ(in3_DWNH(0, 1, &byte, 266), '4');
    EXPECT_EQ(link.sent, std::vector<std::string>{"(0B)"});
}

// Step 256 starts a download that may overwrite the program, so the stored registers no longer
// count as valid.
TEST_F(Download, ProgramDownloadStartInvalidatesRegisters) {
    monitor().context.state[MonitorState::RegistersValid] = 1;
    link.send("(0)");
    EXPECT_EQ(in3_DWNH(0, 0, nullptr, 256), '0');
    EXPECT_EQ(word(MonitorState::RegistersValid), 0);
}

// A bare '!' in reply to the final frame turns into '|', and '!' is the last thing sent.
// CommandInProgress must be 0 afterwards, or the command would still count as running.
TEST_F(Download, EndRefusedWithNakGivesTheBinaryRefusal) {
    link.send("(0)");
    link.send("!");
    const std::uint8_t bytes[] = {1, 2};
    in3_DWNH(0, 0, nullptr, 256);
    in3_DWNH(0x100, 2, bytes, 257);
    EXPECT_EQ(in3_DWNH(0, 0, nullptr, 258), '|');
    EXPECT_EQ(link.sent.back(), "!");
    EXPECT_EQ(word(MonitorState::CommandInProgress), 0);
}

TEST_F(Download, MonitorDownloadWaitsForTheRestart) {
    link.send("(0)");
    link.send("(0)");
    const std::uint8_t bytes[] = {0xAA};
    EXPECT_EQ(in3_MONP(0, 0, nullptr, 256), '0');
    EXPECT_EQ(in3_MONP(0xFF0000, 1, bytes, 257), '0');
    const std::uint32_t before = in3_wait_msec(0);
    EXPECT_EQ(in3_MONP(0, 0, nullptr, 258), '0');
    // The end step must wait at least 5000 ms for the monitor to restart before it returns.
    EXPECT_GE(in3_wait_msec(0) - before, 5000u);
    // The literal is split after \xAA because the hexadecimal escape would otherwise take in the
    // checksum digits 56.
    EXPECT_EQ(link.sent.back(), "(04FF00000001\xAA" "56.)");
    EXPECT_EQ(in3_MONP(0, 0, nullptr, 999), '0');
}

// Step 264 asks whether a record of the given size still fits. 2000 plain bytes form a record of 6
// + 4 + 2000 + 2 = 2012 characters, and 100 more would need another 112, which passes the frame
// limit, so the pending record is sent first.
TEST_F(Download, BurstFlushesEarlyWhenTheNextRecordWouldNotFit) {
    link.send("(0)");
    EXPECT_EQ(in3_MONP_burst(0, 0, nullptr, 256, nullptr), '0');
    EXPECT_EQ(link.sent, std::vector<std::string>{"(04)"});
    in3_MONP_burst(0, 0, nullptr, 263, nullptr);
    std::vector<std::uint8_t> data(2000, 0x30);
    in3_MONP_burst(0, 2000, data.data(), 257, nullptr);
    std::int32_t flushed = -1;
    EXPECT_EQ(in3_MONP_burst(0, 100, data.data(), 264, &flushed), 1);
    EXPECT_EQ(flushed, 1);
    EXPECT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1].size(), 3 + 2012u);
    // The frame is now empty, so the same question flushes nothing and flushed is set to 0.
    EXPECT_EQ(in3_MONP_burst(0, 100, data.data(), 264, &flushed), 1);
    EXPECT_EQ(flushed, 0);
}

}  // namespace
}  // namespace qel::core::monitor::test
