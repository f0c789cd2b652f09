// Location steps as the DWARF readers decode them, before they become
// records of the location-step pool.
#pragma once

#include <cstdint>
#include <vector>

#include "core/debuginfo/cv_location.h"

namespace qel::core::loaders {

struct LocationStep {
    std::uint32_t operation = kLocationNop;
    std::uint32_t operand1 = 0;
    std::uint32_t operand2 = 0;
    std::uint32_t operandCount = 0;
};

// Appends one record per step, in order. Expressions are decoded whole
// before this, so a cut-off one makes no records.
void appendLocationSteps(const std::vector<LocationStep>& steps, CVLocationList& out);

}  // namespace qel::core::loaders
