// The evaluator's copy of the RAM monitor's window, and the RAM-monitor mode
// in which every memory read comes from it. A read outside the window, a
// register read or a target without the RAM monitor makes the evaluation's
// result invalid instead of failing it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/expr/evaluator_target.h"

namespace qel::core::expr {

class RamMonitorCopy {
public:
    // Port kinds whose link fetches the whole window at each refresh; the
    // others sample each byte once, on demand, between two refreshes.
    static constexpr std::int32_t kLanPort = 282;
    static constexpr std::int32_t kWholeWindowPort = 285;

    bool active() const { return mode_; }
    // Switching the mode either way makes the result valid again.
    void setMode(bool on) {
        mode_ = on;
        valid_ = true;
    }
    bool valid() const { return valid_; }
    void invalidate() { valid_ = false; }
    std::uint32_t status() const { return status_; }
    void setStatus(std::uint32_t status) { status_ = status; }

    // Takes the window from the target and refills or forgets the copy; the
    // copies are sized to the window each time.
    void refresh(EvaluatorTarget& target);
    // Forgets how the target accessed the bytes; the data stays.
    void clearAttributes();
    // Serves out.size() bytes at address; false (result invalid) when any
    // lies outside the window.
    bool read(EvaluatorTarget& target, std::uint32_t address, std::span<std::uint8_t> out);

private:
    bool mode_ = false;
    bool valid_ = true;
    std::uint32_t status_ = 0;
    std::uint32_t base_ = 0;
    std::uint32_t size_ = 0;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> attributes_;
    std::vector<std::uint8_t> filled_;
};

}  // namespace qel::core::expr
