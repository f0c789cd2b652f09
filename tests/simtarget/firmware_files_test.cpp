// The firmware files the build writes next to the programs, as the host reads
// them, and a board that takes them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simtarget/binary_reply.h"
#include "simtarget/hex_text.h"
#include "simtarget/simulated_board.h"

namespace qel::sim {
namespace {

// A file that cannot be opened gives an empty string rather than an error, so it is the callers'
// expectations on records or text that report it.
std::string readFile(const std::string& name) {
    std::ifstream in(std::string(QELVAR_BIN_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads through a view into text, without a copy. A start beyond the end of text throws
// std::out_of_range.
uint32_t hexAt(const std::string& text, std::size_t at, int digits) {
    FieldReader r(std::string_view(text).substr(at, static_cast<std::size_t>(digits)));
    return r.hex(digits);
}

// The data records of an S-record file, checksums verified.
std::vector<DownloadRecord> dataRecords(const std::string& text) {
    std::vector<DownloadRecord> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 4 || line[0] != 'S') continue;
        // The digit after "S" sets the address width; every other record type gets 0 here and is
        // skipped.
        const int addressBytes = line[1] == '1' ? 2 : line[1] == '2' ? 3 : line[1] == '3' ? 4 : 0;
        if (addressBytes == 0) continue;
        // The count covers the address, the data and the checksum byte, but not itself.
        const uint32_t count = hexAt(line, 2, 2);
        uint32_t sum = count;
        std::vector<uint8_t> bytes;
        for (uint32_t i = 0; i < count; ++i) {
            bytes.push_back(static_cast<uint8_t>(hexAt(line, 4 + 2 * i, 2)));
            // The last byte is the checksum, so it is kept in bytes but left out of the sum.
            sum += i + 1 < count ? bytes.back() : 0;
        }
        // The checksum is the complement of the sum's low byte: count 04, address 10 00 and data
        // 21 add up to 35h, which needs CAh.
        EXPECT_EQ(bytes.back(), (~sum) & 0xFF) << line;
        DownloadRecord r;
        // The address comes most significant byte first, so 01 00 00 becomes 0x10000.
        for (int i = 0; i < addressBytes; ++i) r.address = (r.address << 8) | bytes[static_cast<std::size_t>(i)];
        r.data.assign(bytes.begin() + addressBytes, bytes.end() - 1);
        records.push_back(r);
    }
    return records;
}

// Turns one record into the form it has inside a download frame: six address digits, four count
// digits, then the data with its checksum. The count is taken before escaping, so it can be
// smaller than the number of characters that follow.
std::string record(const DownloadRecord& r) {
    std::string out;
    appendHex(out, r.address, 6);
    appendHex(out, static_cast<uint32_t>(r.data.size()), 4);
    BinaryReplyWriter escaped;
    for (uint8_t b : r.data) escaped.data(b);
    std::string framed = escaped.finish(2);
    // Cuts the first two characters and the last one off the finished reply, since the caller puts
    // its own frame around the records.
    return out + framed.substr(2, framed.size() - 3);
}

TEST(SimFirmwareFiles, EachFileStartsWithTheShippedVersionAndItsKind) {
    for (const auto& info : kMonitorKinds) {
        auto records = dataRecords(readFile(std::string(info.fileName)));
        ASSERT_FALSE(records.empty()) << info.fileName;
        const auto& head = records.front().data;
        ASSERT_GE(head.size(), 4u);
        EXPECT_EQ(FirmwareVersion({head[0], head[1], head[2]}), kShippedVersion);
        EXPECT_EQ(head[3], info.kindId);
    }
}

TEST(SimFirmwareFiles, KindABoardTakesItsFirmwareFileAndReportsItsVersion) {
    SimOptions options;
    options.kind = 'A';
    SimulatedBoard board(options);
    auto ask = [&](const std::string& s) {
        return board.session.receive(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    };
    const std::string config = ask("(00)");
    // The host finds the file name through the firmware-information file,
    // keyed by the kind identifier, the last digit of the second identifier
    // group and the last two digits of the first.
    const std::string data = config.substr(2);
    // Offsets into data are two less than in config, whose first two characters were cut off
    // above.
    std::string expected;
    appendHex(expected, hexAt(data, 3, 2), 2);
    expected += ", ";
    expected += data.substr(12, 1);
    expected += ", ";
    expected += data.substr(7, 2);
    expected += ", MONTIVOA.S";
    EXPECT_NE(readFile("qelvar.fwi").find(expected), std::string::npos) << expected;
    EXPECT_EQ(config.substr(29, 7), "A020000");

    ASSERT_EQ(ask("(04)"), "(0)");
    // All records travel in a single frame, closed by ".)"; the empty frame after it ends the
    // download.
    std::string frame = "(04";
    for (const auto& r : dataRecords(readFile("MONTIVOA.S"))) frame += record(r);
    EXPECT_EQ(ask(frame + ".)"), "(0)");
    EXPECT_EQ(ask("(04.)"), "(0)");
    // Against the "A020000" read before the download, just the fourth character differs.
    EXPECT_EQ(ask("(00)").substr(29, 7), "A021000");
}

}  // namespace
}  // namespace qel::sim
