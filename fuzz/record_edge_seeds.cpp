// Writes the record reader fuzz target's seeds into the folder named on its
// command line. Files the upload writers make (S-records; Intel HEX with
// segment and page records) are each written as made, one byte short, cut
// one byte before each record's end, and with each record in turn one byte
// short (its count and checksum mended, so the reader gets past them) and
// with only its count one short, and with each field of its table in turn
// at its edges (recordFields). Then the formats' edge tables: each record
// type with every length from nothing to one byte past its shortest, ended
// as a file must be.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/loaders/hex_text.h"
#include "core/loaders/intel_hex_writer.h"
#include "core/loaders/memory_source.h"
#include "core/loaders/srecord_writer.h"
#include "core/loaders/upload_range.h"
#include "fuzz/field_edges.h"
#include "fuzz/record_mending.h"
#include "fuzz/seed_folder.h"
#include "fuzz/silent_ui.h"

namespace {

namespace loaders = qel::core::loaders;

class PatternMemory final : public loaders::MemorySource {
public:
    bool read(std::uint32_t address, std::span<std::uint8_t> out) override {
        for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(address++ * 7 + 3);
        return true;
    }
};

using qel::fuzz::mend;
using qel::fuzz::setChecksum;
using Format = qel::fuzz::RecordFormat;

// The bytes of a record line after its prefix ("Sn" or ":"); false when it
// is not one.
bool recordBytes(Format format, const std::string& line, std::string& prefix, std::vector<std::uint8_t>& bytes) {
    const std::size_t digits = qel::fuzz::prefixLength(format);
    if (line.size() < digits) return false;
    prefix = line.substr(0, digits);
    return loaders::decodeHexPairs(std::string_view(line).substr(digits), bytes) == loaders::HexDecode::Ok &&
           !bytes.empty();
}

std::string line(const std::string& prefix, const std::vector<std::uint8_t>& bytes) {
    std::string text = prefix;
    loaders::appendHexPairs(text, bytes);
    return text + "\n";
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        if (lf == std::string::npos) lf = text.size();
        out.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
    return out;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The written file and what one byte less of it, or of one of its records,
// makes of it.
void writeShortened(qel::fuzz::SeedFolder& seeds, const std::string& name, Format format, const std::string& text) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::vector<std::size_t> cuts{text.size() - 1};
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 1))
        if (lf > 0) cuts.push_back(lf - 1);
    seeds.writeCuts(name, bytes, cuts);

    std::string crlf;
    for (const std::string& l : lines(text)) crlf += l + "\r\n";
    seeds.write(name + "-crlf", crlf);

    const std::vector<std::string> all = lines(text);
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string prefix;
        std::vector<std::uint8_t> bytes;
        if (!recordBytes(format, all[i], prefix, bytes) || bytes.size() < 2) continue;
        const auto withRecord = [&](const std::string& record) {
            std::string out;
            for (std::size_t j = 0; j < all.size(); ++j) out += j == i ? record : all[j] + "\n";
            return out;
        };
        std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
        shorter.back() = bytes.back();
        mend(format, shorter);
        seeds.write(name + "-record-" + std::to_string(i) + "-one-byte-short", withRecord(line(prefix, shorter)));
        std::vector<std::uint8_t> lying = bytes;
        --lying[0];
        setChecksum(format, lying);
        seeds.write(name + "-record-" + std::to_string(i) + "-count-one-short", withRecord(line(prefix, lying)));
    }
}

// Address bytes of each S-record type as the format defines them (4 and 6
// carry none the reader takes).
constexpr std::size_t kSAddressBytes[10] = {2, 2, 3, 4, 0, 2, 2, 4, 3, 2};
// Intel HEX record types the reader knows: 0 to 5.
constexpr std::uint64_t kHexTypes = 6;
// The 24-bit address space the image holds.
constexpr std::uint64_t kAddressSpace = 0x1000000;

// A record's table of fields (fuzz/field_edges.h), in its bytes after the
// prefix: its count (against what it holds), its address (against the end
// of the space less its data: the last address the data fits at), an Intel
// HEX record's type (against the types the reader knows) and the value of
// an extended address record (against a segment's or a page's top).
qel::fuzz::FieldTable recordFields(Format format, const std::string& prefix, const std::vector<std::uint8_t>& bytes) {
    using qel::fuzz::Encoding;
    qel::fuzz::FieldTable table;
    table.push_back({"count", 0, 1, Encoding::Big, bytes.size() - 1 - (format == Format::IntelHex ? 4 : 0)});
    if (format == Format::SRecord) {
        const int type = prefix.size() == 2 && prefix[1] >= '0' && prefix[1] <= '9' ? prefix[1] - '0' : 4;
        const std::size_t address = kSAddressBytes[type];
        const std::size_t data = bytes.size() >= address + 2 ? bytes.size() - address - 2 : 0;
        const std::uint64_t space = std::min<std::uint64_t>(kAddressSpace, std::uint64_t{1} << (8 * address));
        if (address > 0) table.push_back({"address", 1, address, Encoding::Big, space - data});
        return table;
    }
    if (bytes.size() < 5) return table;
    const std::size_t data = bytes.size() - 5;
    table.push_back({"address", 1, 2, Encoding::Big, 0x10000 - data});
    table.push_back({"type", 3, 1, Encoding::Big, kHexTypes});
    if ((bytes[3] == 2 || bytes[3] == 4) && data == 2)
        table.push_back({"base", 4, 2, Encoding::Big, bytes[3] == 2 ? std::uint64_t{0x10000} : std::uint64_t{0x100}});
    return table;
}

// Each record of the file with each of its fields in turn at its edges
// (0, its bound, one past, its type's), its checksum set to match.
void writeRecordFieldEdges(qel::fuzz::SeedFolder& seeds, const std::string& name, Format format,
                           const std::vector<std::string>& all) {
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string prefix;
        std::vector<std::uint8_t> bytes;
        if (!recordBytes(format, all[i], prefix, bytes) || bytes.size() < 2) continue;
        for (const qel::fuzz::Field& field : recordFields(format, prefix, bytes)) {
            std::vector<std::pair<const char*, std::uint64_t>> edges{
                {"zero", 0}, {"bound", field.bound}, {"past", field.bound + 1}};
            for (const auto& edge : qel::fuzz::typeEdges(field)) edges.push_back(edge);
            std::vector<std::uint64_t> done;
            for (const auto& [label, value] : edges) {
                if (std::find(done.begin(), done.end(), value) != done.end()) continue;
                done.push_back(value);
                const auto encoded = qel::fuzz::encodeField(field, value);
                if (!encoded || std::equal(encoded->begin(), encoded->end(), bytes.begin() + static_cast<std::ptrdiff_t>(field.at)))
                    continue;
                std::vector<std::uint8_t> changed = bytes;
                std::copy(encoded->begin(), encoded->end(), changed.begin() + static_cast<std::ptrdiff_t>(field.at));
                setChecksum(format, changed);
                std::string text;
                for (std::size_t j = 0; j < all.size(); ++j) text += j == i ? line(prefix, changed) : all[j] + "\n";
                seeds.write(name + "-record-" + std::to_string(i) + "-" + field.name + "-" + label, text);
            }
        }
    }
}

void writeSRecordTable(qel::fuzz::SeedFolder& seeds) {
    for (int type = 0; type <= 9; ++type) {
        const std::size_t shortest = kSAddressBytes[type] + 1;  // address and checksum
        for (std::size_t after = 0; after <= shortest + 1; ++after) {
            std::vector<std::uint8_t> bytes(after + 1, 0xFF);
            for (std::size_t i = 1 + kSAddressBytes[type]; i < bytes.size(); ++i) bytes[i] = 0x5A;
            mend(Format::SRecord, bytes);
            std::string text = "S0030000FC\n" + line("S" + std::to_string(type), bytes);
            if (type < 7) text += "S9030000FC\n";
            seeds.write("s" + std::to_string(type) + "-count-" + std::to_string(after), text);
        }
    }
    // Data that runs past the 24-bit space, at its end and beyond it.
    seeds.write("s2-past-the-end", "S206FFFFFF0102FD\nS804000000FB\n");
    seeds.write("s3-beyond-24-bits", "S30601000000AAAA\nS70500000000FA\n");
}

void writeIntelHexTable(qel::fuzz::SeedFolder& seeds) {
    for (int type : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xFF}) {
        for (std::size_t data = 0; data <= 3; ++data) {
            std::vector<std::uint8_t> bytes{0, 0xFF, 0xFF, static_cast<std::uint8_t>(type)};
            bytes.insert(bytes.end(), data, 0x01);
            bytes.push_back(0);
            mend(Format::IntelHex, bytes);
            char name[40];
            std::snprintf(name, sizeof name, "hex%02X-data-%zu", type, data);
            seeds.write(name, line(":", bytes) + ":00000001FF\n");
            // The same record whose count says one more than it holds.
            ++bytes[0];
            setChecksum(Format::IntelHex, bytes);
            seeds.write(std::string(name) + "-count-one-long", line(":", bytes) + ":00000001FF\n");
        }
    }
    // Records short of a count, address and type, and data past the 24-bit
    // space after a page record.
    seeds.write("hex-four-bytes", ":00000000\n:00000001FF\n");
    seeds.write("hex-count-only", ":00\n:00000001FF\n");
    seeds.write("hex-page-end", ":0200000000FFFF\n:02FFFF00AABB9B\n:00000001FF\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: record_edge_seeds FOLDER\n");
        return 2;
    }
    qel::fuzz::installSilentUi();
    qel::fuzz::SeedFolder seeds(argv[1]);
    PatternMemory memory;
    const std::string scratch = std::string(argv[1]) + "/written";
    struct Upload {
        const char* name;
        Format format;
        loaders::UploadRange range;
    };
    // A full record and a short one from 0; the last records of the 24-bit
    // space; across a 64 KB page and the 1 MB segment limit.
    const Upload uploads[] = {
        {"written-s", Format::SRecord, {0x000000, 0x000024}},
        {"written-s-top", Format::SRecord, {0xFFFFC0, 0xFFFFFF}},
        {"written-hex", Format::IntelHex, {0x00FFF8, 0x010017}},
        {"written-hex-segment-end", Format::IntelHex, {0x0FFFF0, 0x10000F}},
        {"written-hex-top", Format::IntelHex, {0xFFFFF0, 0xFFFFFF}},
    };
    for (const Upload& upload : uploads) {
        const bool ok = upload.format == Format::SRecord ? loaders::SRecordWriter(memory).write(upload.range, scratch)
                                                         : loaders::IntelHexWriter(memory).write(upload.range, scratch);
        const std::string text = readText(scratch);
        std::remove(scratch.c_str());
        if (!ok || text.empty()) {
            std::fprintf(stderr, "record_edge_seeds: the writer made nothing for %s\n", upload.name);
            return 1;
        }
        writeShortened(seeds, upload.name, upload.format, text);
        writeRecordFieldEdges(seeds, upload.name, upload.format, lines(text));
    }
    writeSRecordTable(seeds);
    writeIntelHexTable(seeds);
    std::printf("record_edge_seeds: %zu seeds\n", seeds.count());
    return 0;
}
