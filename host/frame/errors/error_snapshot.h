// A copy of the core's current error, number and parameter slots, to set it
// again after later calls have replaced it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qel::host {

class ErrorSnapshot {
public:
    static ErrorSnapshot capture();
    void restore() const;
    std::uint32_t number() const { return number_; }

private:
    std::uint32_t number_ = 0;
    std::array<std::uint32_t, 10> values_{};
    std::array<std::string, 10> texts_{};
};

}  // namespace qel::host
