/*
 * Keeps an image of the monitor's window, with an attribute for each byte, and answers reads from
 * it. refresh sets the bounds and either fills the image in one transfer or leaves it empty for
 * read to sample byte by byte. Failures clear valid_, which stays clear until the mode is
 * switched.
 */
#include "core/expr/ram_monitor_copy.h"

#include <algorithm>

namespace qel::core::expr {
namespace {

// Nothing the 24-bit address space cannot hold.
constexpr std::uint32_t kLargestWindow = 0x1000000;

bool wholeWindowPort(std::int32_t kind) {
    return kind == RamMonitorCopy::kLanPort || kind == RamMonitorCopy::kWholeWindowPort;
}

}  // namespace

void RamMonitorCopy::refresh(EvaluatorTarget& target) {
    if (!target.hasRamMonitor()) {
        valid_ = false;
        return;
    }
    std::uint32_t base = 0;
    std::uint32_t size = 0;
    if (!target.ramMonitorWindow(base, size)) {
        valid_ = false;
        return;
    }
    base_ = base;
    // The three vectors get exactly size_ entries, so an offset that passes the bounds check in
    // read fits them all.
    size_ = std::min(size, kLargestWindow);
    data_.assign(size_, 0);
    attributes_.assign(size_, 0);
    filled_.assign(size_, 0);
    if (!wholeWindowPort(target.portKind())) return;
    if (!target.readRamMonitor(base_, data_, attributes_)) {
        std::fill(data_.begin(), data_.end(), 0);
        std::fill(attributes_.begin(), attributes_.end(), 0);
        valid_ = false;
    }
}

void RamMonitorCopy::clearAttributes() { std::fill(attributes_.begin(), attributes_.end(), 0); }

bool RamMonitorCopy::read(EvaluatorTarget& target, std::uint32_t address,
                          std::span<std::uint8_t> out) {
    // The end is computed in 64 bits: 8 bytes at 0xFFFFFFFC end at 0x100000004 instead of wrapping
    // round to 4 and slipping under the limit.
    const std::uint64_t start = address;
    const std::uint64_t end = start + out.size();
    if (!target.hasRamMonitor() || start < base_ ||
        end > static_cast<std::uint64_t>(base_) + size_) {
        valid_ = false;
        return false;
    }
    if (!valid_) return false;
    const std::size_t offset = static_cast<std::size_t>(address - base_);
    // An empty read may sit right at the window's end, where attributes_[offset] would lie past
    // the last entry.
    if (out.empty()) return true;
    if (wholeWindowPort(target.portKind())) {
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        status_ = attributes_[offset];
        return true;
    }
    std::vector<std::uint8_t> live(out.size());
    std::vector<std::uint8_t> liveAttributes(out.size());
    if (!target.readRamMonitor(address, live, liveAttributes)) {
        valid_ = false;
        return false;
    }
    // Every evaluation between two refreshes sees each byte's first sample.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t at = offset + i;
        if (!filled_[at]) {
            data_[at] = live[i];
            attributes_[at] = liveAttributes[i];
            filled_[at] = 1;
        }
        out[i] = data_[at];
    }
    // The status is that of the first byte alone, even when the read spans several.
    status_ = attributes_[offset];
    return true;
}

}  // namespace qel::core::expr
