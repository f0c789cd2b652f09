/*
 * Copies target memory to the file in reads of up to 1024 bytes, each cut into S2 records, with a
 * last shorter record for what remains. The range is checked before the file is created. Failures
 * take different ways out: a failed write closes the file at once, a failed read still goes on to
 * the end record, and a STOP leaves through endStopped.
 */
#include "core/loaders/srecord_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/loaders/hex_text.h"
#include "core/loaders/upload_file.h"
#include "core/loaders/upload_progress.h"

namespace qel::core::loaders {

namespace {

constexpr std::size_t kReadBytes = 1024;

std::string s2Record(std::uint32_t address, std::span<const std::uint8_t> data) {
    // The count covers three address bytes, the data and the checksum: 32 data bytes give 36,
    // written as 24 hex.
    const unsigned count = static_cast<unsigned>(data.size()) + 4;
    unsigned sum = count + ((address >> 16) & 0xFF) + ((address >> 8) & 0xFF) + (address & 0xFF);
    for (std::uint8_t b : data) sum += b;
    char head[16];
    std::snprintf(head, sizeof head, "S2%02X%06X", count, address & 0xFFFFFF);
    std::string record(head);
    appendHexPairs(record, data);
    char tail[8];
    // The inverted sum is cut to its low byte, because %02X would print more digits for a larger
    // value.
    std::snprintf(tail, sizeof tail, "%02X\n", ~sum & 0xFF);
    return record + tail;
}

}  // namespace

bool SRecordWriter::write(const UploadRange& range, const std::string& path) {
    if (!checkUploadRange(range)) return false;
    UploadFile file(path);
    if (!file) return false;
    UploadProgress progress("Upload Motorola File");

    // A write that fails ends the upload there, before the target is read
    // any further: the rest could never reach the file.
    if (!file.write("S0030000FC\n")) return file.close();
    // A range of 1100 bytes gives 34 full records and a rest of 12; the loop reads 32 records,
    // then 2, and the rest follows on its own.
    const std::uint64_t allRecords = range.length() / kRecordBytes;
    const std::size_t rest = static_cast<std::size_t>(range.length() % kRecordBytes);
    std::uint64_t records = allRecords;
    std::uint32_t address = range.start;
    std::vector<std::uint8_t> buffer(kReadBytes);
    bool readOk = true;
    bool cancelled = false;

    while (records > 0 && readOk) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(records, kReadBytes / kRecordBytes));
        const std::span<std::uint8_t> chunk(buffer.data(), n * kRecordBytes);
        if (!memory_.read(address, chunk)) {
            readOk = false;
            break;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!file.write(s2Record(address, chunk.subspan(i * kRecordBytes, kRecordBytes)))) return file.close();
            address += kRecordBytes;
        }
        records -= n;
        // Asked only after a whole chunk is written, so the file never stops inside a record.
        if (progress.cancelled()) {
            if (UploadProgress::byStop()) return UploadProgress::endStopped(file);
            cancelled = true;
            break;
        }
        // The division is sound because the loop runs only when allRecords is above zero.
        progress.show(static_cast<int>(100.0 - static_cast<double>(records) /
                                                   static_cast<double>(allRecords) * 100.0));
    }
    // The loop has moved address past the full records, so it now points at the rest.
    if (readOk && !cancelled && rest != 0) {
        const std::span<std::uint8_t> chunk(buffer.data(), rest);
        if (!memory_.read(address, chunk))
            readOk = false;
        else if (!file.write(s2Record(address, chunk)))
            return file.close();
    }
    if (readOk && !cancelled) progress.show(100);
    file.write("S804000000FB\n");
    // The failed read's error stands; the close only adds its own when the
    // read went well.
    const bool closed = file.close();
    return readOk && closed;
}

}  // namespace qel::core::loaders
