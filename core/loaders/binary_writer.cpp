/*
 * Copies target memory to a file piece by piece through one reused buffer, checking for
 * cancellation after each piece is written. The range is checked before the file is opened, so a
 * bad range touches no file.
 */
#include "core/loaders/binary_writer.h"

#include <algorithm>
#include <vector>

#include "core/loaders/upload_file.h"
#include "core/loaders/upload_progress.h"

namespace qel::core::loaders {

bool BinaryWriter::write(const UploadRange& range, const std::string& path) {
    if (!checkUploadRange(range)) return false;
    UploadFile file(path);
    if (!file) return false;
    UploadProgress progress("Upload Binary File");

    const std::uint64_t length = range.length();
    std::vector<std::uint8_t> buffer(kPieceBytes);
    // A 64-bit address can step past an end of 0xFFFFFFFF; a 32-bit one would wrap to 0.
    for (std::uint64_t address = range.start; address <= range.end;) {
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(kPieceBytes, range.end - address + 1));
        const std::span<std::uint8_t> piece(buffer.data(), n);
        if (!memory_.read(static_cast<std::uint32_t>(address), piece)) return false;
        if (!file.write(piece)) return file.close();
        if (progress.cancelled()) return UploadProgress::byStop() ? UploadProgress::endStopped(file) : file.close();
        // Counts up to the piece's first byte, so 2500 bytes show 0, 40 and 81; the 100 comes
        // after the loop.
        progress.show(static_cast<int>(static_cast<double>(address - range.start + 1) /
                                       static_cast<double>(length) * 100.0));
        address += n;
    }
    progress.show(100);
    return file.close();
}

}  // namespace qel::core::loaders
