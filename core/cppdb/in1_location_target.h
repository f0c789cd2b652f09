// The location evaluation's view of the connected target, read through
// target control's IN1_ exports.
#pragma once

#include "core/cppdb/location_target.h"

namespace qel::core::cppdb {

class In1LocationTarget final : public LocationTarget {
public:
    // The debugging information's register numbering: R0..SB of the bank
    // FLG selects, SP as FLG's stack bit chooses, the pairs, IPL and the
    // flag bits; 0 for other numbers and for registers that cannot be read.
    std::uint32_t debugRegister(std::uint32_t number) override;
    // Uncached, so a location never sees a stale copy of memory the program
    // changed; assembled in the order the MCU constants give.
    std::uint32_t memoryValue(std::uint32_t address, std::uint32_t bytes) override;
    std::uint32_t addressSize() override;
    std::uint32_t targetRegister(std::uint32_t number) override;
    std::optional<SelectedFrame> selectedFrame() override;
};

// The call frame the user chose with up/down or the call-stack window, as
// the expression evaluator keeps it; none while the innermost frame is in
// view.
std::optional<SelectedFrame> selectedCallFrame();

}  // namespace qel::core::cppdb
