#include "host/frame/dialogs/progress_percent.h"

namespace qel::host {

std::optional<std::int32_t> ProgressPercent::update(std::int32_t position) {
    if (total_ == kNoDisplay) return std::nullopt;
    // Wide arithmetic: a position beyond 21 million must not overflow.
    const std::int32_t percent =
        total_ == 0 ? 0 : std::int32_t(std::int64_t(position) * 100 / total_);
    if (percent == shown_) return std::nullopt;
    shown_ = percent;
    return percent;
}

}  // namespace qel::host
