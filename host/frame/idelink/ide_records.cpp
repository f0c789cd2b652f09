/*
 * Builds the byte strings that go to the development environment. Both payloads are padded to a
 * fixed size, and frame puts the kind and the length in front of either.
 */
#include "host/frame/idelink/ide_records.h"

namespace qel::host::idelink {
namespace {

void putWord(std::string& out, std::uint32_t value) {
    // Lowest byte first, whatever the host's byte order: 276 goes out as 14 01 00 00 in hex.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

}  // namespace

std::string textRequest(std::string_view file, std::uint32_t line) {
    std::string text = "-f=" + std::string(file) + " -fl=" + std::to_string(line);
    // The cut leaves room for at least one zero, which the next resize adds.
    text.resize(std::min(text.size(), kTextRequestSize - 1));
    text.resize(kTextRequestSize, '\0');
    return text;
}

std::string record(std::int32_t channel, std::uint32_t line, std::uint32_t column, std::string_view file) {
    std::string out;
    out.reserve(kRecordSize);
    putWord(out, std::uint32_t(kRecordSize));
    putWord(out, std::uint32_t(channel));
    putWord(out, line);
    putWord(out, column);
    // A name that fills the field has no terminator: the partner reads at
    // most the field's 260 bytes.
    out.append(file.substr(0, kRecordNameSize));
    // Four words of 4 bytes and the 260-byte name make 276.
    out.resize(kRecordSize, '\0');
    return out;
}

std::string frame(std::uint32_t kind, std::string_view data) {
    std::string out;
    out.reserve(8 + data.size());
    putWord(out, kind);
    putWord(out, std::uint32_t(data.size()));
    out.append(data);
    return out;
}

}  // namespace qel::host::idelink
