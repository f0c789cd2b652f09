/*
 * Empties the reader's working state between loads and holds its one instance, which the first
 * call of dwarf2State() builds and every later call hands out again by reference.
 */
#include "core/loaders/dwarf2/dwarf2_state.h"

namespace qel::core::loaders {

void Dwarf2State::reset() {
    info = {};
    abbrev = {};
    str = {};
    unitOffset = 0;
    unitEnd = 0;
    scopes.clear();
    sharedSteps.clear();
    arrayDimension = false;
    arrayId = 0;
    arrayDimensionRecord = nullptr;
    arrayElementType = 1;
    enumerationId = 0;
    enumerationSigned = false;
    chainedTypes.clear();
    derivedClasses.clear();
    lineUnits.clear();
    unitNames.clear();
    compDirs.clear();
}

Dwarf2State& dwarf2State() {
    static Dwarf2State state;
    return state;
}

}  // namespace qel::core::loaders
