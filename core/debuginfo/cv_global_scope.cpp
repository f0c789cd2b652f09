/*
 * Keeps compilation unit ids in a map whose order ignores the case of A to Z, and empties it
 * together with the two inherited tables.
 */
#include "core/debuginfo/cv_global_scope.h"

namespace {
unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
}  // namespace

bool UnitNameLess::operator()(const char* a, const char* b) const {
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    // Ends at the first difference or at x's NUL. y cannot run past its own NUL, since that
    // differs from a nonzero *x.
    while (*x && fold(*x) == fold(*y)) {
        ++x;
        ++y;
    }
    return fold(*x) < fold(*y);
}

CVGlobalScope::~CVGlobalScope() = default;

std::uint32_t CVGlobalScope::FindUnitId(const char* name) const {
    if (!name) return 0;
    auto it = units_.find(name);
    return it != units_.end() ? it->second : 0;
}

void CVGlobalScope::SetUnitId(const char* name, std::uint32_t unitId) {
    if (!name) return;
    // For a name already present the map keeps its old key pointer and takes only the new id, so
    // the first text must outlive the entry.
    units_[name] = unitId;
}

void CVGlobalScope::Clear() {
    units_.clear();
    CVScopeNameTableImpl::Clear();
    CVNameTableImpl::Clear();
}
