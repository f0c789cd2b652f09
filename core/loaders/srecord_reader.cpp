/*
 * Walks the text line by line, decodes each record's hex pairs, checks them and passes the data to
 * a PendingBlock, which joins neighbouring records into larger image blocks. An end record is the
 * only normal way out: it flushes the pending bytes and stops, and text after it is not looked at.
 * Any error leaves as an exception, after the bytes gathered so far have also been flushed. The
 * position and line number are kept in the run object, so each file needs a new one.
 */
#include "core/loaders/srecord_reader.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/loaders/hex_text.h"
#include "core/loaders/load_error.h"
#include "core/loaders/pending_block.h"
#include "core/loaders/record_line.h"
#include "core/loaders/record_progress.h"
#include "core/loaders/whole_file.h"

namespace qel::core::loaders {

namespace {

// Address bytes of each record type; 0 where the type is not readable.
constexpr std::size_t kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 0, 4, 3, 2};

class SRecordRun {
public:
    SRecordRun(DownloadImage& image, std::span<const std::uint8_t> text)
        : text_(text), pending_(image),
          progress_(text.size(), "Loading the Motorola S-Record Format File",
                    "Reading the S-Records...") {}

    void run() {
        try {
            records();
        } catch (...) {
            // Data from the records before the broken one, or before a cancel, still reaches the
            // image. After a flush that has already happened this does nothing.
            pending_.flush();
            throw;
        }
    }

private:
    void records() {
        std::vector<std::uint8_t> bytes;
        // The line number rises only after a record is done, so an error names the line being
        // read.
        for (;; ++line_) {
            const auto begin = text_.begin() + static_cast<std::ptrdiff_t>(pos_);
            const auto lf = std::find(begin, text_.end(), std::uint8_t{'\n'});
            // Every record needs its line feed, the end record included. Text left over here is an
            // unfinished record; no text left means the end record never came.
            if (lf == text_.end()) {
                if (begin == text_.end())
                    throw CLoadError(load_errors::kBrokenFile,
                                     "the file ends without an end record (S7, S8 or S9)");
                throwBrokenRecord(line_, "the last record is not ended by a line feed");
            }
            std::string_view record(reinterpret_cast<const char*>(&*begin),
                                    static_cast<std::size_t>(lf - begin));
            // Removes the carriage return of CR LF files and trailing blanks. Only the end is
            // trimmed, so an indented record or an empty line is refused below.
            while (!record.empty() && isRecordSeparator(static_cast<std::uint8_t>(record.back())))
                record.remove_suffix(1);
            pos_ = static_cast<std::size_t>(lf - text_.begin()) + 1;

            if (record.size() < 2 || record[0] != 'S')
                throwBrokenRecord(line_, "a record must start with 'S' and its type");
            const char type = record[1];
            if (type < '0' || type > '9' || kAddressBytes[type - '0'] == 0)
                throwBrokenRecord(line_, std::string("unknown record type S") + type);
            // Decoding starts after the type, so bytes[0] is the byte count and the address begins
            // at bytes[1].
            if (HexDecode r = decodeHexPairs(record.substr(2), bytes); r != HexDecode::Ok)
                throwBrokenRecord(line_, describe(r));
            const std::size_t addressBytes = kAddressBytes[type - '0'];
            check(bytes, addressBytes);
            // Types 7 to 9 end the file. They have passed the same checks as data records, but
            // their address is not used.
            if (type >= '7') {
                pending_.flush();
                progress_.show(text_.size());
                return;
            }
            if (type != '0') data(bytes, addressBytes);
            progress_.step(pos_);
        }
    }

    // Byte count, address, data, checksum: the count must be what follows it
    // and the checksum the ones' complement of the sum before it.
    void check(const std::vector<std::uint8_t>& bytes, std::size_t addressBytes) const {
        // The least a record can hold is the count, the address and the checksum. This also keeps
        // the payload length in data() from going below zero.
        if (bytes.size() < addressBytes + 2) throwBrokenRecord(line_, "the record is truncated");
        if (std::size_t{bytes[0]} != bytes.size() - 1)
            throwBrokenRecord(line_, "the byte count " + std::to_string(bytes[0]) +
                                         " does not match the " +
                                         std::to_string(bytes.size() - 1) +
                                         " bytes of the record");
        // For S1 05 1000 AABB the sum is 05+10+00+AA+BB = 17A hex; its low byte 7A inverted gives
        // the checksum 85. The count 05 stands for two address bytes, two data bytes and the
        // checksum.
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
        const unsigned expected = ~sum & 0xFF;
        if (bytes.back() != expected) {
            throwBadChecksum(line_, bytes.back(), expected);
        }
    }

    void data(const std::vector<std::uint8_t>& bytes, std::size_t addressBytes) {
        std::uint64_t address = 0;
        // The address is stored high byte first: 12 34 56 becomes 0x123456. An S3 record can give
        // a 32-bit value, which append() refuses if the data would pass 24 bits.
        for (std::size_t i = 0; i < addressBytes; ++i) address = (address << 8) | bytes[1 + i];
        const std::span<const std::uint8_t> payload(bytes.data() + 1 + addressBytes,
                                                    bytes.size() - addressBytes - 2);
        if (!pending_.append(address, payload))
            throwBrokenRecord(line_, "the data lies beyond the 24-bit address space");
    }

    std::span<const std::uint8_t> text_;
    PendingBlock pending_;
    RecordProgress progress_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

}  // namespace

bool SRecordReader::read(const std::string& path) {
    // Tested before the file is opened, so a missing image is reported even when the path is bad
    // too.
    if (image_ == nullptr) throw CLoadError(load_errors::kNoImage);
    return readText(readInputFile(path));
}

bool SRecordReader::readText(std::span<const std::uint8_t> text) {
    if (image_ == nullptr) throw CLoadError(load_errors::kNoImage);
    if (text.empty()) return true;
    SRecordRun(*image_, text).run();
    return true;
}

}  // namespace qel::core::loaders
