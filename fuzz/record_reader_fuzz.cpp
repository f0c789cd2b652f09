// Feeds arbitrary text to the Intel HEX and S-record readers: every input
// must end in an image or a CLoadError, never a crash or a stray access.
// Each reader reads the input as it is and once more with its records'
// counts and checksums mended (record_mending.h), so that a record made
// shorter or longer by a mutation is read past those checks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/loaders/download_image.h"
#include "core/loaders/intel_hex_reader.h"
#include "core/loaders/load_error.h"
#include "core/loaders/srecord_reader.h"
#include "fuzz/record_mending.h"
#include "silent_ui.h"

namespace {

using namespace qel::core::loaders;
using qel::fuzz::RecordFormat;

void read(RecordFormat format, std::span<const std::uint8_t> text) {
    DownloadImage image;
    try {
        if (format == RecordFormat::IntelHex)
            IntelHexReader(&image).readText(text);
        else
            SRecordReader(&image).readText(text);
    } catch (const CLoadError&) {
    }
    for (const DownloadBlock& block : image.blocks())
        if (block.GetLength() > 0 && block.GetEnd() > 0xFFFFFF) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::fuzz::installSilentUi();
    const std::span<const std::uint8_t> text(data, size);
    for (RecordFormat format : {RecordFormat::IntelHex, RecordFormat::SRecord}) {
        read(format, text);
        // The mended copy in a buffer of its exact size, so that a read past
        // its end is seen as one past the input's would be.
        const std::string mended = qel::fuzz::mendedText(format, text);
        const std::vector<std::uint8_t> exact(mended.begin(), mended.end());
        read(format, exact);
    }
    return 0;
}
