/*
 * Hands out format numbers from one table that lives for the whole run. A number is 0xC000 plus
 * the position of its MIME type, so the second type registered gets 0xC001; entries must never be
 * removed or reordered. Both functions take the lock.
 */
#include "host/frame/dragdrop/clip_formats.h"

#include <mutex>
#include <vector>

namespace qel::host {

namespace {

constexpr std::uint32_t kFirstPrivateFormat = 0xC000;

struct ClipFormatTable {
    std::mutex lock;
    std::vector<std::string> mimeTypes;
};

ClipFormatTable& table() {
    static ClipFormatTable formats;
    return formats;
}

}  // namespace

std::uint32_t registerClipFormat(std::string_view mimeType) {
    ClipFormatTable& formats = table();
    std::lock_guard guard(formats.lock);
    for (std::size_t i = 0; i < formats.mimeTypes.size(); ++i) {
        if (formats.mimeTypes[i] == mimeType) return kFirstPrivateFormat + std::uint32_t(i);
    }
    formats.mimeTypes.emplace_back(mimeType);
    return kFirstPrivateFormat + std::uint32_t(formats.mimeTypes.size() - 1);
}

std::string clipFormatMimeType(std::uint32_t number) {
    ClipFormatTable& formats = table();
    std::lock_guard guard(formats.lock);
    // Checked before the unsigned subtraction, which would wrap for smaller numbers.
    if (number < kFirstPrivateFormat) return {};
    const std::size_t index = number - kFirstPrivateFormat;
    return index < formats.mimeTypes.size() ? formats.mimeTypes[index] : std::string{};
}

}  // namespace qel::host
