// The scope chain: a local scope, then its parent, and so on up to a scope
// without one (a function scope).
#pragma once

#include <cstddef>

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
