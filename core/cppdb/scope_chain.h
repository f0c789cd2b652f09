// The scope chain: a local scope, then its parent, and so on up to a scope
// without one (a function scope).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/debuginfo/cv_scopes.h"

namespace qel::core::cppdb {

// Visits the chain innermost first until visit returns true and gives that
// scope; null when none did. A parent loop, which a well-formed load never
// makes, ends the walk instead of hanging it.
template <class Visit>
CVLocalScope* findInChain(CVLocalScope* start, Visit visit) {
    constexpr std::size_t kMaxDepth = std::size_t{1} << 20;
    std::size_t depth = 0;
    for (CVLocalScope* s = start; s && depth < kMaxDepth; s = s->GetParent(), ++depth)
        if (visit(s)) return s;
    return nullptr;
}

}  // namespace qel::core::cppdb

namespace qel::core::cppdb {

// The frame-base steps of the innermost scope of the chain that has any.
inline const CVLocationList* frameBaseOf(CVLocalScope* scope) {
    CVLocalScope* holder = findInChain(scope, [](CVLocalScope* s) {
        const CVLocationList* steps = s->GetFrameBase();
        return steps && !steps->empty();
    });
    return holder ? holder->GetFrameBase() : nullptr;
}

// The offset of the function scope (the outermost of the chain) from the
// previous frame base; false without a scope.
inline bool outermostFrameOffset(CVLocalScope* scope, std::int32_t* offset) {
    if (!scope) return false;
    CVLocalScope* outermost = findInChain(scope, [](CVLocalScope* s) { return !s->GetParent(); });
    if (offset && outermost) *offset = outermost->GetOffsetFromPrevFBpos();
    return true;
}

// The first position of ranges (sorted by low address) whose range does
// not lie wholly before the address: one that holds it, else the first that
// starts above it. The ranges may nest, so this exact search is what decides.
template <class Range>
std::size_t firstRangeNotBefore(const std::vector<Range*>& ranges, std::uint32_t address) {
    std::size_t first = 0;
    std::size_t count = ranges.size();
    while (count > 0) {
        const std::size_t half = count / 2;
        const Range* r = ranges[first + half];
        if (!r->Contains(address) && r->GetLow() < address) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

}  // namespace qel::core::cppdb
