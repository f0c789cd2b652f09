// The percentage a progress dialog shows: position x 100 / total, drawn
// again only when it changes; no display at all for a total of -1.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::host {

class ProgressPercent {
public:
    static constexpr std::int32_t kNoDisplay = -1;

    explicit ProgressPercent(std::int32_t total) : total_(total) {}

    // The percentage to draw now, or nothing when it is drawn already or
    // there is no display.
    std::optional<std::int32_t> update(std::int32_t position);
    std::int32_t shown() const { return shown_; }
    bool displayed() const { return total_ != kNoDisplay; }

private:
    std::int32_t total_;
    std::int32_t shown_ = -1;
};

}  // namespace qel::host
