// Run-time evaluation of location lists: the stack machine over the steps,
// and the frame base the frame-relative step adds to its offset.
#pragma once

#include <cstdint>
#include <optional>

#include "core/cppdb/location_target.h"
#include "core/debuginfo/cv_location.h"

namespace qel::core::cppdb {

struct LocationResult {
    std::uint32_t value = 0;
    bool isRegister = false;  // value is a register number, not a computed value
};

// Nothing for a null list, an unknown code, a division by zero, a step that
// needs more operands than were pushed, or a stack overflow.
std::optional<LocationResult> evaluateLocation(const CVLocationList* steps,
                                               LocationTarget& target,
                                               std::uint32_t frameBase);

// The frame base of the scope chosen last, and that of the innermost frame
// kept while the user looks at an outer call frame.
struct FrameBaseState {
    std::uint32_t current = 0;
    std::uint32_t saved = 0;
    // The address whose scope was chosen last: where the parts of a location
    // that holds over ranges of addresses are chosen.
    std::uint32_t scopeAddress = 0;
};

FrameBaseState& frameBaseState();

// Sets the frame base for the scope the database has just chosen: the
// selected call frame's address (plus the stack adjustment some formats
// record), or, with no frame selected, the innermost frame's base computed
// from the scope's frame-base list or the frame-base register.
void SetLocationScope();

// Makes the database's current scope the one holding the address and, when
// there is one, sets the frame base for it; false when no scope holds it.
bool selectEvaluationScope(std::uint32_t address);

}  // namespace qel::core::cppdb
