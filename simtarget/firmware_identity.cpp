/*
 * Builds the texts that describe the simulated firmware: the configuration reply, the S-record
 * file and the information file. The kind table and the identifier constants feed them, so a
 * changed entry shows up in each text that uses it.
 */
#include "simtarget/firmware_identity.h"

#include <vector>

#include "simtarget/hex_text.h"

namespace qel::sim {

namespace {
constexpr uint32_t kImageAddress = 0xF00000;
constexpr std::size_t kRecordBytes = 16;
constexpr std::string_view kImageText = "Qelvar simulated monitor firmware";

// The count covers address, data and checksum bytes, and the checksum is the complement of the low
// byte of the sum of count, address and data. The end record for 0xF00000 has count 04 and sum 04
// + F0 = F4, hence checksum 0B.
std::string sRecord(char type, int addressBytes, uint32_t address, const std::vector<uint8_t>& data) {
    std::string line{'S', type};
    const uint32_t count = static_cast<uint32_t>(addressBytes + data.size() + 1);
    uint32_t sum = count;
    appendHex(line, count, 2);
    appendHex(line, address, addressBytes * 2);
    for (int i = 0; i < addressBytes; ++i) sum += (address >> (8 * i)) & 0xFF;
    for (uint8_t b : data) {
        appendHex(line, b, 2);
        sum += b;
    }
    appendHex(line, ~sum & 0xFF, 2);
    line += "\r\n";
    return line;
}
}  // namespace

std::optional<MonitorKindInfo> monitorKind(char kind) {
    for (const auto& info : kMonitorKinds)
        if (info.kind == kind) return info;
    return std::nullopt;
}

// The fields have fixed widths and no separators, so their order and digit counts are the format;
// version 2, 0x10, 0 becomes 021000.
std::string configurationData(char kind, uint8_t kindId, FirmwareVersion version) {
    std::string out;
    out.push_back('0');  // board character
    out += "00";         // digits A and B
    appendHex(out, kindId, 2);
    out += kIdentifierGroup1;
    out += kIdentifierGroup2;
    out += kIdentifierGroup3;
    out += "0000";    // words 13 and 14
    out += "000000";  // words 15 to 17
    out.push_back(kind);
    appendHex(out, version.major, 2);
    appendHex(out, version.minor, 2);
    appendHex(out, version.revision, 2);
    out.push_back('1');  // a monitor is present
    out.push_back('0');  // and usable
    return out;
}

std::string firmwareSRecords(const MonitorKindInfo& info, FirmwareVersion version) {
    // The four head bytes fit within the first 16-byte record. With the 33 characters of text the
    // image has 37 bytes, giving records of 16, 16 and 5 bytes.
    std::vector<uint8_t> image{version.major, version.minor, version.revision, info.kindId};
    image.insert(image.end(), kImageText.begin(), kImageText.end());
    std::string text = sRecord('0', 2, 0, std::vector<uint8_t>(info.fileName.begin(), info.fileName.end()));
    for (std::size_t at = 0; at < image.size(); at += kRecordBytes) {
        const std::size_t n = std::min(kRecordBytes, image.size() - at);
        std::vector<uint8_t> chunk(image.begin() + static_cast<std::ptrdiff_t>(at),
                                   image.begin() + static_cast<std::ptrdiff_t>(at + n));
        text += sRecord('2', 3, kImageAddress + static_cast<uint32_t>(at), chunk);
    }
    text += sRecord('8', 3, kImageAddress, {});
    return text;
}

std::string firmwareInfoFile() {
    // The kind table must keep its 'A' entry, since the result is dereferenced directly. The line
    // built from it reads 0A, 1, 34, MONTIVOA.S.
    const auto a = *monitorKind('A');
    std::string text = "; kind id, identifier digit, key, firmware file\n";
    appendHex(text, a.kindId, 2);
    text += ", ";
    text.push_back(kIdentifierGroup2[3]);
    text += ", ";
    text += kIdentifierGroup1.substr(2, 2);
    text += ", ";
    text += a.fileName;
    text += "\n";
    return text;
}

}  // namespace qel::sim
