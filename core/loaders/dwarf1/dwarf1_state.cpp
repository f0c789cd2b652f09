/*
 * Holds the one reader state of the process and empties it between loads.
 */
#include "core/loaders/dwarf1/dwarf1_state.h"

namespace qel::core::loaders {

void Dwarf1TempTables::clear() {
    memberTypes.clear();
    memberVariables.clear();
    memberFunctions.clear();
    staticMembers.clear();
}

void Dwarf1State::reset() {
    section = {};
    order = ByteOrder::Little;
    walk = {};
    entry = {};
    stack.clear();
    units.clear();
    // Also frees records that a failed load left waiting.
    pending.clear();
    chainedTypes.clear();
    derivedClasses.clear();
}

Dwarf1State& dwarf1State() {
    static Dwarf1State state;
    return state;
}

}  // namespace qel::core::loaders
