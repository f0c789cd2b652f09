#include "core/loaders/dwarf2/dwarf2_state.h"

namespace qel::core::loaders {

void Dwarf2State::reset() {
    info = {};
    abbrev = {};
    str = {};
    unitOffset = 0;
    scopes.clear();
    arrayDimension = false;
    database = nullptr;
    lineUnits.clear();
    unitNames.clear();
    compDirs.clear();
}

Dwarf2State& dwarf2State() {
    static Dwarf2State state;
    return state;
}

}  // namespace qel::core::loaders
