/*
 * Feeds byte streams to a FrameParser and checks the requests that come out. The parser takes one
 * byte at a time and hands back a request when a byte completes one, so each test collects these
 * in order and compares them with what the stream should mean. Text frames become commands, a raw
 * "!" becomes a sync, and frames with code 0B or 04 followed by records become downloads with a
 * status. Tables cover the usual forms, while single tests cover the size limits, a zero count and
 * an abort inside data.
 */
#include "simtarget/monitor_frame_parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qel::sim {
namespace {

// A frame still open when the bytes run out adds nothing to the result, and its state stays in the
// caller's parser.
std::vector<MonitorRequest> parseAll(FrameParser& parser, const std::string& bytes) {
    std::vector<MonitorRequest> out;
    for (char c : bytes)
        if (auto r = parser.feed(static_cast<uint8_t>(c))) out.push_back(std::move(*r));
    return out;
}

struct TextCase {
    const char* name;
    std::string input;
    std::vector<std::string> commands;
};

// GoogleTest finds this by argument lookup and prints the case name in its messages in place of
// the raw contents of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SimTextFrames : public testing::TestWithParam<TextCase> {};

// A bare "!" is the host's synchronisation; it is listed as "!".
TEST_P(SimTextFrames, YieldCommands) {
    FrameParser parser;
    auto requests = parseAll(parser, GetParam().input);
    std::vector<std::string> texts;
    for (const auto& r : requests) {
        // Sync requests are turned into "!" before the kind is checked, so one list can hold both
        // the order and the kind of what was seen.
        if (r.kind == MonitorRequest::Kind::Sync) {
            texts.push_back("!");
            continue;
        }
        EXPECT_EQ(r.kind, MonitorRequest::Kind::Command);
        texts.push_back(r.text);
    }
    EXPECT_EQ(texts, GetParam().commands);
}

// In "noise_between" the explicit length 5 keeps the leading zero byte, at which a plain C string
// would end. In "open_restarts" the second "(" throws away "3000", so one command comes out and
// not two.
INSTANTIATE_TEST_SUITE_P(
    Table, SimTextFrames,
    testing::Values(
        TextCase{"plain", "(30000123)", {"30000123"}},
        TextCase{"two_in_a_row", "(34)(35)", {"34", "35"}},
        TextCase{"noise_between", std::string("\x00zz\xff)", 5) + "(34)junk)(40)", {"34", "40"}},
        TextCase{"open_restarts", "(3000(34)", {"34"}},
        TextCase{"abort_drops_frame", "(300!(34)", {"!", "34"}},
        TextCase{"sync_between_frames", "(34)!!(40)", {"34", "!", "!", "40"}},
        TextCase{"empty_frame", "()", {""}},
        TextCase{"text_form_of_download_codes", "(0B)(04)", {"0B", "04"}},
        TextCase{"blank_in_arguments", "(32001000 001004)", {"32001000 001004"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The open frame lives in the parser between calls to feed, so the request appears just once, at
// the closing parenthesis.
TEST(SimFrameParser, BytesMayArriveOneAtATimeAcrossCalls) {
    FrameParser parser;
    std::string frame = "(41001000" "0" "0010)";
    std::vector<MonitorRequest> got;
    for (char c : frame)
        if (auto r = parser.feed(static_cast<uint8_t>(c))) got.push_back(*r);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "41001000" "0" "0010");
}

// The text is 5002 characters long. It must give a single Oversized request, not one for each
// extra byte, and its ")" must leave the parser ready for "(34)".
TEST(SimFrameParser, OversizedTextFrameIsRefusedOnceAndParsingResumes) {
    FrameParser parser;
    std::string big = "(42" + std::string(5000, 'A') + ")(34)";
    auto requests = parseAll(parser, big);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, MonitorRequest::Kind::Oversized);
    EXPECT_EQ(requests[1].text, "34");
}

TEST(SimFrameParser, LongestCommandFits) {
    FrameParser parser;
    // Two code digits plus kMaxCommandText - 2 zeros make exactly the longest text allowed, the
    // edge just below a refusal.
    std::string text = "02" + std::string(FrameParser::kMaxCommandText - 2, '0');
    auto requests = parseAll(parser, "(" + text + ")");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, MonitorRequest::Kind::Command);
    EXPECT_EQ(requests[0].text.size(), FrameParser::kMaxCommandText);
}

// A record as the host builds it: 0x21 0x41 at 0x10000 travels as the escape
// and "a", then "A", with the checksum of the travelling characters.
const std::string kEscapedRecord = std::string("010000") + "0002" + "\x1b" "aA" + "43";

struct DownloadCase {
    const char* name;
    std::string input;
    DownloadStatus status;
    // Compared for failing cases too: a bad checksum still delivers the decoded record, while the
    // malformed cases deliver none.
    std::vector<DownloadRecord> records;
};

void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

class SimDownloadFrames : public testing::TestWithParam<DownloadCase> {};

TEST_P(SimDownloadFrames, DecodeRecords) {
    FrameParser parser;
    auto requests = parseAll(parser, GetParam().input);
    // Stops the test here if the count is wrong, because the next line takes the first element.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.kind, MonitorRequest::Kind::Download);
    EXPECT_EQ(r.status, GetParam().status);
    ASSERT_EQ(r.records.size(), GetParam().records.size());
    for (std::size_t i = 0; i < r.records.size(); ++i) {
        EXPECT_EQ(r.records[i].address, GetParam().records[i].address);
        EXPECT_EQ(r.records[i].data, GetParam().records[i].data);
    }
}

// A checksum makes the sum of the travelling characters zero in its low byte. For the escaped
// record 1B + 61 + 41 is BDh, hence "43"; for "()" 28 + 29 is 51h, hence "AF". The count 0002 of
// the escaped record means two decoded bytes, though three characters travel. The count also lets
// ")" stand as data without closing the frame.
INSTANTIATE_TEST_SUITE_P(
    Table, SimDownloadFrames,
    testing::Values(
        DownloadCase{"escaped_record", "(0B" + kEscapedRecord + ".)", DownloadStatus::Ok,
                     {{0x10000, {0x21, 0x41}}}},
        DownloadCase{"two_records_with_parentheses_as_data",
                     std::string("(04") + "0010000002()" + "AF" + "0020000001)" + "D7" + ".)",
                     DownloadStatus::Ok, {{0x1000, {'(', ')'}}, {0x2000, {')'}}}},
        DownloadCase{"empty_frame_ends_download", "(0B.)", DownloadStatus::Ok, {}},
        DownloadCase{"bad_checksum", "(0B" + kEscapedRecord.substr(0, kEscapedRecord.size() - 2) + "44.)",
                     DownloadStatus::BadChecksum, {{0x10000, {0x21, 0x41}}}},
        DownloadCase{"missing_end_mark", "(0B" + kEscapedRecord + ")", DownloadStatus::Malformed, {}},
        DownloadCase{"letter_in_address", "(0B01G000)", DownloadStatus::Malformed, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Four hexadecimal digits reach FFFF at most, so 0000 is free to stand for 0x10000 bytes.
TEST(SimFrameParser, CountZeroMeansSixtyFourKilobytes) {
    FrameParser parser;
    std::string frame = "(0B" + std::string("000000") + "0000" + std::string(0x10000, 'x');
    // This is 0x780000, whose low byte is zero, so the checksum comes out as "00".
    uint32_t sum = 0x10000u * 'x';
    char cs[3];
    std::snprintf(cs, sizeof cs, "%02X", (0u - sum) & 0xFF);
    frame += std::string(cs) + ".)";
    auto requests = parseAll(parser, frame);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].status, DownloadStatus::Ok);
    ASSERT_EQ(requests[0].records.size(), 1u);
    EXPECT_EQ(requests[0].records[0].data.size(), 0x10000u);
}

// A program download is one frame however big the program: frames of whole
// 64 KB records whose data holds ")" bytes, then a command. Up to the 16 MB
// address space the records are kept; a frame past it is read to its end
// mark without keeping anything and refused, and the command after it is
// still seen.
struct BigFrameCase {
    const char* name;
    std::uint32_t records;
    DownloadStatus status;
};

void PrintTo(const BigFrameCase& c, std::ostream* os) { *os << c.name; }

class SimBigDownloadFrames : public testing::TestWithParam<BigFrameCase> {};

TEST_P(SimBigDownloadFrames, KeepTheirFramingWhateverTheirSize) {
    std::string data(0x10000, 'x');
    // Places ")" at 16 offsets, from 0 to 61485. The low byte of the sum is then 10h and the
    // checksum "F0".
    for (std::size_t i = 0; i < data.size(); i += 4099) data[i] = ')';
    std::uint32_t sum = 0;
    for (char c : data) sum += static_cast<uint8_t>(c);
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", (0u - sum) & 0xFF);
    std::string input = "(0B";
    for (std::uint32_t i = 0; i < GetParam().records; ++i) {
        // Six address digits, four count digits and the terminating zero fill the buffer exactly.
        char head[11];
        // The mask keeps the address at six digits: record 256 would start at 0x1000000 and wraps
        // to 000000.
        std::snprintf(head, sizeof head, "%06X0000", (i << 16) & 0xFFFFFF);
        input += head + data + checksum;
    }
    input += ".)(34)";

    FrameParser parser;
    const auto requests = parseAll(parser, input);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, MonitorRequest::Kind::Download);
    EXPECT_EQ(requests[0].status, GetParam().status);
    const std::size_t kept = GetParam().status == DownloadStatus::Ok ? GetParam().records : 0;
    ASSERT_EQ(requests[0].records.size(), kept);
    if (kept) {
        // With 96 records the last one starts at 0x5F0000.
        EXPECT_EQ(requests[0].records.back().address, ((kept - 1) << 16) & 0xFFFFFF);
        EXPECT_EQ(requests[0].records.back().data, std::vector<uint8_t>(data.begin(), data.end()));
    }
    EXPECT_EQ(requests[1].kind, MonitorRequest::Kind::Command);
    EXPECT_EQ(requests[1].text, "34");
}

// 256 records of 0x10000 bytes fill the 24-bit address space exactly, so 257 is the smallest
// number of whole records that must be refused.
INSTANTIATE_TEST_SUITE_P(
    Table, SimBigDownloadFrames,
    testing::Values(BigFrameCase{"four_megabytes", 64, DownloadStatus::Ok},
                    BigFrameCase{"six_megabytes", 96, DownloadStatus::Ok},
                    BigFrameCase{"the_whole_address_space", 256, DownloadStatus::Ok},
                    BigFrameCase{"past_the_address_space", 257, DownloadStatus::TooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

// The record announces four bytes and gets two before the "!". A data byte 21h would travel
// escaped, so a raw one can be told apart from data even here. No Download request appears for the
// dropped frame.
TEST(SimFrameParser, RawAbortInsideBinaryDataDropsTheFrame) {
    FrameParser parser;
    auto requests = parseAll(parser, "(0B0000100004ab!(34)");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, MonitorRequest::Kind::Sync);
    EXPECT_EQ(requests[1].text, "34");
}

}  // namespace
}  // namespace qel::sim
