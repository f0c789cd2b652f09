#include "core/loaders/elf/elf_section_windows.h"

#include <algorithm>

#include "core/loaders/elf/elf_file_bytes.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

namespace {

// Reads ahead enough for a few units of a common program per read.
constexpr std::uint64_t kReadAhead = 256 * 1024;

}  // namespace

std::span<const std::uint8_t> ElfSectionWindows::fetch(std::uint64_t from, std::uint64_t size) {
    if (from > size_) throw CLoadError(load_errors::kWrongInformation);
    // A reader that keeps coming back for more of one long stretch gets
    // twice as much each time, so the stretch is read a bounded number of
    // times.
    const std::uint64_t count = std::min(size + std::max(size, kReadAhead), size_ - from);
    // A buffer whose window ends before `from` holds nothing still in use.
    auto buffer = std::find_if(buffers_.begin(), buffers_.end(), [from](const Buffer& b) { return b.end <= from; });
    if (buffer == buffers_.end()) buffer = buffers_.insert(buffers_.end(), Buffer{});
    if (buffer->bytes.size() < count) buffer->bytes.resize(static_cast<std::size_t>(count));
    buffer->end = from + count;
    const std::span<std::uint8_t> window(buffer->bytes.data(), static_cast<std::size_t>(count));
    file_.readInto(offset_ + from, window);
    return window;
}

}  // namespace qel::core::loaders
