/*
 * Drives the monitor's binary transfers over a scripted link: replies are queued with link.send
 * before the call that reads them, and link.sent keeps the blocks the code sent. Downloads are
 * built up in an open frame that leaves in blocks when it grows long or is closed. Dumps are read
 * back, unescaped and checked against their sum, with one repeat after a bad sum or a "!". The
 * failing calls return '{' and leave the reason in the error state, while a monitor's own refusal
 * comes back as its state character.
 */
#include "core/api/in3.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "monitor_fixture.h"

#include <numeric>

namespace qel::core::monitor::test {
namespace {

using BinaryFrame = MonitorTest;

// Takes numbers so that zeros and values above 0x7F can be given plainly; a string literal turned
// into a string would end at the first zero.
std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (const int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// A whole dump reply: "(0", the data as it travels, its checksum, ")".
std::string dumpReply(const std::string& data) {
    // The sum is taken over the escaped bytes, as they travel, and leaves out "(0" and ")".
    const std::string travelled = escaped(data);
    return "(0" + travelled + checksumDigits(travelled, 2) + ")";
}

// 256 opens the download, 257 adds a record and 258 closes the frame. 0x21 travels as ESC and 'a',
// which is 0x21 + 0x40. The sum 1B + 61 + 41 is BD, and its negation gives the digits 43; the
// address 010000 and the count 0002 are not in it.
TEST_F(BinaryFrame, DownloadRecordEscapesAndSumsTheDataOnly) {
    link.send("(0)");
    link.send("(0)");
    const std::uint8_t data[] = {0x21, 0x41};
    EXPECT_EQ(in3_DWNH(0, 0, nullptr, 256), '0');
    EXPECT_EQ(in3_DWNH(0x10000, 2, data, 257), '0');
    EXPECT_EQ(in3_DWNH(0, 0, nullptr, 258), '0');
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0], "(0B)");
    EXPECT_EQ(link.sent[1], "(0B0100000002\x1B" "aA43.)");
}

TEST_F(BinaryFrame, RecordCountsOfAFullBankAndBeyond) {
    link.send("(0)");
    in3_DWNH(0, 0, nullptr, 256);
    // 0x55 is 'U' and needs no escape, so the data take exactly one character per byte and the
    // sizes below can be counted.
    std::vector<std::uint8_t> data(0x10001, 0x55);
    EXPECT_EQ(in3_put_hex_data(0x20000, 0x10000, data.data()), 1);
    EXPECT_EQ(in3_put_hex_data(0x30000, 0x10001, data.data()), 0);
    EXPECT_EQ(in3_put_hex_data(0x40000, 0, data.data()), 1);
    in3_send_bin_char(')', nullptr);
    const std::string all = link.allSent();
    // The full bank writes "0000" as its count; its data follow.
    EXPECT_EQ(all.substr(4, 17), "(0B0200000000UUUU");
    // The refused record stopped after its address digits; the empty one
    // added nothing.
    EXPECT_EQ(all.size(), 4 + 3 + 12 + 0x10000 + 6 + 1);
    EXPECT_EQ(all.substr(all.size() - 7), "030000)");
}

// A block leaves only when it is full; the rest waits for the closing mark. 3 + 3000 + 1
// characters make 2048 and 956.
TEST_F(BinaryFrame, ALongFrameGoesOutInBlocksOf2048) {
    link.send("(0)");
    in3_DWNH(0, 0, nullptr, 256);
    link.sent.clear();
    for (int i = 0; i < 3000; ++i) in3_send_bin_byte(0x30, nullptr);
    EXPECT_EQ(link.sent.size(), 1u);
    in3_send_bin_char(')', nullptr);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0].size(), 2048u);
    EXPECT_EQ(link.sent[1].size(), 3 + 3000 + 1 - 2048u);
}

TEST_F(BinaryFrame, ChecksumIsTheNegatedSumInNDigits) {
    link.send("(0)");
    in3_DWNH(0, 0, nullptr, 256);
    // The caller keeps the sum and passes it along; characters sent with a null pointer, such as
    // the closing mark, stay out of it.
    std::uint32_t sum = 0;
    in3_send_bin_byte(0x11, &sum);  // travels as ESC 'Q'
    in3_send_bin_byte(0x13, &sum);  // ESC 'S'
    in3_send_bin_byte(0x1B, &sum);  // ESC '['
    in3_send_bin_byte(0x28, &sum);  // "(" is data here and travels as it is
    EXPECT_EQ(sum, 3u * 0x1B + 'Q' + 'S' + '[' + 0x28);
    in3_send_bin_checksum(sum, 4);
    in3_send_bin_char(')', nullptr);
    char expected[8];
    // The sum is 0x178, so the four digits are FE88.
    std::snprintf(expected, sizeof expected, "%04X", (0u - sum) & 0xFFFF);
    EXPECT_EQ(link.sent.back(), std::string("(0B\x1BQ\x1BS\x1B[(") + expected + ")");
}

TEST_F(BinaryFrame, DumpUnescapesTheReply) {
    const std::string memory = bytesOf({0x11, 0x13, 0x1B, 0x21, ')', '(', 0x00, 0xFF});
    link.send(dumpReply(memory));
    // Filled with 0xEE so that a byte the dump did not store would show.
    std::vector<std::uint8_t> out(memory.size(), 0xEE);
    EXPECT_EQ(in3_DUMP(0x1234, '0', static_cast<std::int32_t>(memory.size()), out.data()), '0');
    EXPECT_EQ(std::string(out.begin(), out.end()), memory);
    // The request is 41, the address 001234, the access '0' and the count 0008 in hex.
    EXPECT_EQ(link.sent.at(0), "(410012340" "0008)");
}

TEST_F(BinaryFrame, DumpReplySplitIntoOneByteBlocks) {
    const std::string memory = bytesOf({1, 0x21, ')', 4});
    // In one-byte blocks an ESC and the character it belongs to arrive apart, so unescaping must
    // carry over from one block to the next.
    link.send(dumpReply(memory), true);
    std::vector<std::uint8_t> out(4);
    EXPECT_EQ(in3_DUMP(0, '0', 4, out.data()), '0');
    EXPECT_EQ(std::string(out.begin(), out.end()), memory);
}

TEST_F(BinaryFrame, ShortBinaryReplyFailsWithTheTimeOut) {
    // The reply stops after two of the four bytes asked for.
    link.send("(0" + std::string("\x01\x02", 2));
    std::vector<std::uint8_t> out(4, 0);
    EXPECT_EQ(in3_DUMP(0, '0', 4, out.data()), '{');
    EXPECT_EQ(error(), 16007u);
}

TEST_F(BinaryFrame, BrokenEndMarkFailsWithBothMarks) {
    std::string reply = dumpReply("AB");
    // The checksum stays right, so only the end mark can be refused; the error names the mark
    // expected and then the one received.
    reply.back() = 'x';
    link.send(reply);
    std::vector<std::uint8_t> out(2);
    EXPECT_EQ(in3_DUMP(0, '0', 2, out.data()), '{');
    EXPECT_EQ(error(), 16315u);
    EXPECT_STREQ(ERR_GetErrstr(0), ")");
    EXPECT_STREQ(ERR_GetErrstr(1), "x");
}

// A data byte 0x21 travels escaped, so a bare "!" among the data can only be the monitor's NAK. It
// is answered with "!" before the same request goes out again.
TEST_F(BinaryFrame, NakInTheMiddleOfADumpIsAnsweredAndTheDumpRepeated) {
    link.send("(0AB!");
    link.send(dumpReply("ABCD"));
    std::vector<std::uint8_t> out(4);
    EXPECT_EQ(in3_DUMP(0x100, '0', 4, out.data()), '0');
    EXPECT_EQ(std::string(out.begin(), out.end()), "ABCD");
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(410001000" "0004)", "!", "(410001000" "0004)"}));
}

// The one repeat is used up by the first "!", so the second ends the dump.
TEST_F(BinaryFrame, SecondNakGivesNoReply) {
    link.send("(0AB!");
    link.send("!");
    std::vector<std::uint8_t> out(4);
    EXPECT_EQ(in3_DUMP(0x100, '0', 4, out.data()), '{');
    EXPECT_EQ(error(), 16316u);
}

TEST_F(BinaryFrame, ChecksumMismatchRepeatsOnceThenGivesUp) {
    std::string bad = dumpReply("ABCD");
    // Flips the lowest bit of the last checksum digit: "ABCD" sums to 0x10A, its digits are F6,
    // and they become F7.
    bad[bad.size() - 2] ^= 1;
    link.send(bad);
    link.send(dumpReply("ABCD"));
    std::vector<std::uint8_t> out(4);
    EXPECT_EQ(in3_DUMP(0, '0', 4, out.data()), '0');
    EXPECT_EQ(link.sent.size(), 2u);

    link.sent.clear();
    link.send(bad);
    link.send(bad);
    EXPECT_EQ(in3_DUMP(0, '0', 4, out.data()), '{');
    // The request and its one repeat; a third is not sent.
    EXPECT_EQ(link.sent.size(), 2u);
}

TEST_F(BinaryFrame, ChecksumMismatchIsNotTakenForAnEndInsideData) {
    // The first reply's data holds ")" bytes; with a wrong checksum the
    // repeat must still start cleanly at the second reply.
    std::string bad = dumpReply("))))");
    bad[bad.size() - 2] ^= 1;
    // Split so that the first reply's end arrives apart from its data.
    link.send(bad.substr(0, 4));
    // Dropping the bad reply only up to its first ")" would leave "))5B)" or more in front of the
    // repeat's "(".
    link.send(bad.substr(4));
    link.send(dumpReply("))))"));
    std::vector<std::uint8_t> out(4);
    EXPECT_EQ(in3_DUMP(0, '0', 4, out.data()), '0');
    EXPECT_EQ(std::string(out.begin(), out.end()), "))))");
}

// A state other than '0' is handed back as it came, and the buffer stays untouched.
TEST_F(BinaryFrame, RefusedDumpReturnsTheMonitorState) {
    link.send("(4xyz)");
    std::vector<std::uint8_t> out(4, 0xEE);
    EXPECT_EQ(in3_DUMP(0, '0', 4, out.data()), '4');
    EXPECT_EQ(error(), 16234u);
    EXPECT_EQ(out[0], 0xEE);
}

TEST_F(BinaryFrame, WordDumpAtAnOddAddressStoresExactlyTheAskedBytes) {
    // Memory from 0x1000: 10 11 12 13 14 15; words travel high byte first.
    link.send(dumpReply(bytesOf({0x11, 0x10, 0x13, 0x12, 0x15, 0x14})));
    std::vector<std::uint8_t> out(6, 0xEE);
    // Two words from 0x1001 are the bytes 0x1001 to 0x1004, which lie in three words from 0x1000.
    // The request is widened to those, and the outer bytes 0x10 and 0x15 are dropped.
    EXPECT_EQ(in3_DUMP(0x1001, '1', 2, out.data()), '0');
    EXPECT_EQ(link.sent.at(0), "(410010001" "0003)");
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x11, 0x12, 0x13, 0x14, 0xEE, 0xEE}));
}

TEST_F(BinaryFrame, WordDumpStoresLowByteFirst) {
    // The words 0x1234 and 0x5678 travel high byte first and are turned round in the buffer.
    link.send(dumpReply(bytesOf({0x12, 0x34, 0x56, 0x78})));
    std::vector<std::uint8_t> out(4);
    EXPECT_EQ(in3_DUMP(0x2000, '1', 2, out.data()), '0');
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x34, 0x12, 0x78, 0x56}));
}

TEST_F(BinaryFrame, DumpOfTheMonitorBankSendsNothing) {
    link.send("(0)");
    std::int32_t bank = 0x12;
    char mode = '0';
    ASSERT_EQ(in3_cmd_15(&bank, &mode, nullptr, nullptr, 0, '0'), '0');
    link.sent.clear();
    std::vector<std::uint8_t> out(16, 0xEE);
    // The range has 8 bytes below 0x120000 and 8 in bank 0x12. Touching the bank with its end is
    // enough: nothing is sent, the buffer is left alone, and the call still succeeds.
    EXPECT_EQ(in3_DUMP(0x11FFF8, '0', 16, out.data()), '0');
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(out, std::vector<std::uint8_t>(16, 0xEE));
}

TEST_F(BinaryFrame, KindADumpsGoInPiecesOf2048Bytes) {
    setKind('A');
    std::string memory(3000, '\0');
    std::iota(memory.begin(), memory.end(), 0);
    link.send(dumpReply(memory.substr(0, 2048)));
    link.send(dumpReply(memory.substr(2048)));
    std::vector<std::uint8_t> out(3000);
    // 3000 bytes make 0x800 from 0x8000 and 0x3B8 from 0x8800, each with its own request and
    // checksum.
    EXPECT_EQ(in3_DUMP(0x8000, '0', 3000, out.data()), '0');
    EXPECT_EQ(std::string(out.begin(), out.end()), memory);
    EXPECT_EQ(link.sent.at(0), "(410080000" "0800)");
    EXPECT_EQ(link.sent.at(1), "(410088000" "03B8)");
}

// Characters ahead of the "!" are dropped, even the "(", and the host then sends its own mark.
TEST_F(BinaryFrame, ReceiveInitSkipsToTheSyncMark) {
    link.send("xx(!");
    in3_send_command(code::kGo);
    EXPECT_EQ(in3_receive_bin_init(), 1);
    EXPECT_EQ(in3_send_bin_init(), 1);
    EXPECT_EQ(link.sent.back(), "!");
}

TEST_F(BinaryFrame, StrayEscapeYieldsTheFollowingCharacterUnsummed) {
    link.send(std::string("(0\x1Bz"));
    in3_send_command(code::kDump);
    in3_send_action();
    ASSERT_EQ(in3_receive_bin_state(), '0');
    std::uint32_t sum = 0;
    // 'z' stands for no escaped byte, so it comes back as it is instead of as 0x3A, and neither it
    // nor the ESC enters the sum.
    EXPECT_EQ(in3_receive_bin_byte(&sum), 'z');
    EXPECT_EQ(sum, 0u);
}

// Unlike the start mark, the state is not searched for: a character ahead of "(" is an error.
TEST_F(BinaryFrame, BinaryStateMustOpenTheFrame) {
    link.send("x(0)");
    in3_send_command(code::kDump);
    in3_send_action();
    EXPECT_EQ(in3_receive_bin_state(), '{');
    EXPECT_EQ(error(), 16315u);
    EXPECT_STREQ(ERR_GetErrstr(1), "x");
}

}  // namespace
}  // namespace qel::core::monitor::test
