// The two small vocabularies of the LOAD_ queries (which table first, and
// first or next entry) and the positions the enumerations keep.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::core::loaders {

enum class SymbolKind { Labels = 0, Symbols = 1 };
enum class Step { First = 2, Next = 3 };

// Absent, with error 1580, for a code other than 0 or 1.
std::optional<SymbolKind> symbolKindOf(std::int32_t code);
// Absent, with error 1581, for a mode other than 2 or 3.
std::optional<Step> stepOf(std::int32_t mode);

// One position per enumerating export: reset by the first step, raised by
// each next one, so a next step before any first one goes on from wherever
// the last use left it.
class EnumerationPosition {
public:
    std::int32_t advance(Step step) { return position_ = step == Step::First ? 0 : position_ + 1; }

private:
    std::int32_t position_ = 0;
};

struct QueryPositions {
    EnumerationPosition globalSymbols;
    EnumerationPosition localSymbols;
    EnumerationPosition globalBits;
    EnumerationPosition localBits;
    EnumerationPosition sourceFiles;
    EnumerationPosition sections;
};

QueryPositions& queryPositions();

}  // namespace qel::core::loaders
