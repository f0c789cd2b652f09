// Feeds arbitrary text to the Intel HEX and S-record readers: every input
// must end in an image or a CLoadError, never a crash or a stray access.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/loaders/download_image.h"
#include "core/loaders/intel_hex_reader.h"
#include "core/loaders/load_error.h"
#include "core/loaders/srecord_reader.h"
#include "silent_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::core::loaders;
    qel::fuzz::installSilentUi();

    const std::span<const std::uint8_t> text(data, size);
    for (int format = 0; format < 2; ++format) {
        DownloadImage image;
        try {
            if (format == 0)
                IntelHexReader(&image).readText(text);
            else
                SRecordReader(&image).readText(text);
        } catch (const CLoadError&) {
        }
        for (const DownloadBlock& block : image.blocks())
            if (block.GetLength() > 0 && block.GetEnd() > 0xFFFFFF) __builtin_trap();
    }
    return 0;
}
