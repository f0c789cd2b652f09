/*
 * Turns blocks of bytes into S-record text in memory and hands the whole text to one file write.
 * Blocks keep their order, an empty block adds no record, and the end record carries address 0.
 */
#include "session/srecord_file.h"

#include <algorithm>
#include <cstdio>

namespace qel::session {
namespace {

constexpr std::size_t kBytesPerRecord = 16;

std::string record(char type, std::uint32_t address, std::span<const std::uint8_t> data) {
    // The count covers three address bytes, the data and the checksum: 16 data bytes give 20,
    // written 14.
    const std::uint8_t count = static_cast<std::uint8_t>(3 + data.size() + 1);
    unsigned sum = count + ((address >> 16) & 0xFF) + ((address >> 8) & 0xFF) + (address & 0xFF);
    char head[16];
    std::snprintf(head, sizeof head, "S%c%02X%06X", type, count, address & 0xFFFFFF);
    std::string line = head;
    for (std::uint8_t b : data) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
        sum += b;
    }
    char tail[4];
    // The checksum is the inverted low byte of the sum: the end record sums to 04, so its line is
    // S804000000FB.
    std::snprintf(tail, sizeof tail, "%02X", ~sum & 0xFF);
    return line + tail + "\n";
}

}  // namespace

system::FileWriteResult writeSRecords(const std::string& path, const std::vector<ProgramBlock>& blocks) {
    std::string text;
    for (const ProgramBlock& block : blocks) {
        for (std::size_t at = 0; at < block.bytes.size(); at += kBytesPerRecord) {
            // The last record of a block may be short: 20 bytes at 0x400 become 16 at 0x400 and 4
            // at 0x410.
            const std::size_t n = std::min(kBytesPerRecord, block.bytes.size() - at);
            text += record('2', block.address + static_cast<std::uint32_t>(at), block.bytes.subspan(at, n));
        }
    }
    text += record('8', 0, {});
    return system::writeFileContents(path, text, system::OtherFiles::Refused);
}

}  // namespace qel::session
