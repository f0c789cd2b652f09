/*
 * Checks the integer codes passed to the LOAD_ queries, raising an error for unknown ones, and
 * owns the enumeration positions.
 */
#include "core/loaders/query_modes.h"

#include "core/loaders/query_errors.h"
#include "core/target/error_state.h"

namespace qel::core::loaders {

std::optional<SymbolKind> symbolKindOf(std::int32_t code) {
    if (code == 0) return SymbolKind::Labels;
    if (code == 1) return SymbolKind::Symbols;
    errorState().raise(query_errors::kBadSymbolKind);
    return std::nullopt;
}

std::optional<Step> stepOf(std::int32_t mode) {
    if (mode == 2) return Step::First;
    if (mode == 3) return Step::Next;
    errorState().raise(query_errors::kBadSearchOrder);
    return std::nullopt;
}

QueryPositions& queryPositions() {
    // One instance, built on first use, serves the whole process, so positions survive between
    // separate export calls.
    static QueryPositions positions;
    return positions;
}

}  // namespace qel::core::loaders
