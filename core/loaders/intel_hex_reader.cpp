/*
 * Turns Intel HEX text into data for a DownloadImage in one forward pass. Each record is decoded
 * from digits to bytes, checked for length and checksum, and only then acted on: data goes to the
 * pending block at the current base address, an address record replaces that base, and the end
 * record finishes the run. Position, line number and base are shared by these steps, so the
 * separators behind a record are skipped only after it has been handled; otherwise an error would
 * name the wrong line.
 */
#include "core/loaders/intel_hex_reader.h"

#include <cstdio>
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

constexpr std::uint8_t kData = 0x00;
constexpr std::uint8_t kEndOfFile = 0x01;
constexpr std::uint8_t kExtendedSegment = 0x02;
constexpr std::uint8_t kExtendedPage = 0xFF;

// One run over the text; the pending block goes to the image however the
// run ends, as the records before a broken one were good.
class HexRun {
public:
    HexRun(DownloadImage& image, std::span<const std::uint8_t> text)
        : text_(text), pending_(image),
          progress_(text.size(), "Loading", "Loading the Hexadecimal Object File.") {}

    void run() {
        try {
            records();
        } catch (...) {
            pending_.flush();
            throw;
        }
    }

private:
    void records() {
        std::vector<std::uint8_t> bytes;
        for (;;) {
            const std::size_t p = pos_;
            // The end record returns from the loop further down, so running out of text here is an
            // error, also for an empty text.
            if (p >= text_.size()) {
                progress_.show(p);
                throw CLoadError(load_errors::kBrokenFile,
                                 "the file ends without an end record (type 01)");
            }
            if (text_[p] != ':') throwBrokenRecord(line_, "a record must start with ':'");
            // The end of the text closes a record as well as a separator does, so the last line
            // needs no line break.
            std::size_t end = p + 1;
            while (end < text_.size() && !isRecordSeparator(text_[end])) ++end;
            const std::string_view digits(reinterpret_cast<const char*>(text_.data()) + p + 1,
                                          end - p - 1);
            if (HexDecode r = decodeHexPairs(digits, bytes); r != HexDecode::Ok)
                throwBrokenRecord(line_, describe(r));
            // Must come before record(), which indexes the first four bytes and takes the counted
            // data without bounds checks of its own.
            check(bytes);
            pos_ = end;
            // Whatever follows the end record is not looked at.
            if (record(bytes)) {
                pending_.flush();
                progress_.show(p);
                return;
            }
            skipSeparators();
            progress_.step(pos_);
        }
    }

    // Length and checksum: count, address (2), type, data, checksum.
    void check(const std::vector<std::uint8_t>& bytes) const {
        if (bytes.size() < 5) throwBrokenRecord(line_, "the record is truncated");
        if (bytes.size() != std::size_t{bytes[0]} + 5)
            throwBrokenRecord(line_, "the byte count " + std::to_string(bytes[0]) +
                                         " does not match the " +
                                         std::to_string(bytes.size() - 5) +
                                         " data bytes of the record");
        unsigned sum = 0;
        for (std::uint8_t b : bytes) sum += b;
        if ((sum & 0xFF) != 0) {
            // With bytes 01 00 10 00 AB and a wrong checksum 00, the rest sums to BC and 44 is
            // expected. The outer mask turns 100 into 00 when the rest already sums to a multiple
            // of 256.
            unsigned expected = (0x100 - ((sum - bytes.back()) & 0xFF)) & 0xFF;
            throwBadChecksum(line_, bytes.back(), expected);
        }
    }

    // True at the end record.
    bool record(const std::vector<std::uint8_t>& bytes) {
        const std::uint8_t count = bytes[0];
        const unsigned address = (unsigned{bytes[1]} << 8) | bytes[2];
        const std::span<const std::uint8_t> data(bytes.data() + 4, count);
        switch (bytes[3]) {
        case kData:
            if (!pending_.append(std::uint64_t{base_} + address, data))
                throwBrokenRecord(line_, "the data lies beyond the 24-bit address space");
            return false;
        case kEndOfFile: return true;
        case kExtendedSegment:
            // Replaces the base rather than adding to it: the value 1234 gives 12340.
            base_ = (value16(data) & 0xFFFF) * 16;
            return false;
        case kExtendedPage:
            // Only the low byte counts, which keeps the base within 24 bits: 0012 gives 120000.
            base_ = (value16(data) & 0xFF) << 16;
            return false;
        default: {
            char text[48];
            std::snprintf(text, sizeof text, "unknown record type %02X", bytes[3]);
            throwBrokenRecord(line_, text);
        }
        }
    }

    std::uint32_t value16(std::span<const std::uint8_t> data) const {
        // Also guards the two indexed reads below, as the record's own count may be 0 or 1.
        if (data.size() != 2) throwBrokenRecord(line_, "an address record needs two bytes");
        return (std::uint32_t{data[0]} << 8) | data[1];
    }

    void skipSeparators() {
        while (pos_ < text_.size() && isRecordSeparator(text_[pos_])) {
            // Blank lines count too; other separators move the position but not the line number.
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
    }

    std::span<const std::uint8_t> text_;
    PendingBlock pending_;
    RecordProgress progress_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    // Zero until the first address record, so a file without one loads at its plain 16-bit
    // addresses.
    std::uint32_t base_ = 0;
};

}  // namespace

bool IntelHexReader::read(const std::string& path) {
    // Tested before the file is touched, so a missing image is reported even when the path is bad
    // too.
    if (image_ == nullptr) throw CLoadError(load_errors::kNoImage);
    return readText(readInputFile(path));
}

bool IntelHexReader::readText(std::span<const std::uint8_t> text) {
    if (image_ == nullptr) throw CLoadError(load_errors::kNoImage);
    HexRun(*image_, text).run();
    return true;
}

}  // namespace qel::core::loaders
