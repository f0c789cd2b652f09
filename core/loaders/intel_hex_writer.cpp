#include "core/loaders/intel_hex_writer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/loaders/hex_text.h"
#include "core/loaders/upload_file.h"
#include "core/loaders/upload_progress.h"

namespace qel::core::loaders {

namespace {

constexpr std::string_view kEndRecord = ":00000001FF\n";

// Completes a record with the checksum of the digit pairs after its colon.
std::string withChecksum(std::string record) {
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < record.size(); i += 2)
        sum += static_cast<unsigned>(hexDigitValue(record[i]) * 16 + hexDigitValue(record[i + 1]));
    char tail[8];
    std::snprintf(tail, sizeof tail, "%02X\n", (0 - sum) & 0xFF);
    return record + tail;
}

// The extended-address record an address needs, and the value it carries.
struct Extended {
    bool page;
    unsigned value;
};

Extended extendedFor(std::uint32_t address) {
    if (address > 0xFFFFF) return {true, (address & 0xFF0000) >> 16};
    return {false, (address & 0xF0000) >> 4};
}

std::string extendedRecord(Extended e) {
    char text[24];
    std::snprintf(text, sizeof text, e.page ? ":020000FF%04X" : ":02000002%04X", e.value);
    return withChecksum(text);
}

}  // namespace

bool IntelHexWriter::write(const UploadRange& range, const std::string& path) {
    if (!checkUploadRange(range)) return false;
    UploadFile file(path);
    if (!file) return false;
    UploadProgress progress("Upload Hex File");

    // A write that fails ends the upload there, before the target is read
    // any further: the rest could never reach the file.
    Extended current = extendedFor(range.start);
    if (!file.write(extendedRecord(current))) return file.close();
    std::uint64_t address = range.start;
    std::vector<std::uint8_t> buffer(kRecordBytes);
    bool readOk = true;
    while (address <= range.end) {
        const Extended wanted = extendedFor(static_cast<std::uint32_t>(address));
        if (wanted.value != current.value) {
            current = wanted;
            if (!file.write(extendedRecord(current))) return file.close();
        }
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(kRecordBytes, range.end - address + 1));
        const std::span<std::uint8_t> data(buffer.data(), n);
        if (!memory_.read(static_cast<std::uint32_t>(address), data)) {
            readOk = false;
            break;
        }
        char head[16];
        std::snprintf(head, sizeof head, ":%02X%04X00", static_cast<unsigned>(n),
                      static_cast<unsigned>(address & 0xFFFF));
        std::string record(head);
        appendHexPairs(record, data);
        if (!file.write(withChecksum(std::move(record)))) return file.close();
        address += n;
        if (progress.cancelled()) {
            if (UploadProgress::byStop()) return UploadProgress::endStopped(file);
            break;
        }
        const std::uint32_t span = range.end - range.start;
        // The last record takes the address one past the end: never more than 100 %.
        const double done = span == 0 ? 1.0
                                       : static_cast<double>(address - range.start) /
                                             static_cast<double>(span);
        progress.show(static_cast<int>(std::min(done, 1.0) * 100.0));
    }
    file.write(kEndRecord);
    const bool closed = file.close();
    return readOk && closed;
}

}  // namespace qel::core::loaders
