/*
 * Keeps the source-name walk of a file scope and the tree of address ranges formed by local
 * scopes. AddSubScope links parent and child in both directions, and FindScope descends that tree
 * to the innermost range it finds for an address. A parent owns its children, so ReleaseInPlace
 * must run before the destructor when they are not to be deleted.
 */
#include "core/debuginfo/cv_scopes.h"

#include "core/debuginfo/entity_pools.h"

QEL_DEFINE_POOLED_RECORD(CVFileScopeImpl, fileScopes)
QEL_DEFINE_POOLED_RECORD(CVLocalScopeImpl, localScopes)

CVAddrRange::~CVAddrRange() = default;
CVAddrRangeImpl::~CVAddrRangeImpl() = default;
CVFileScope::~CVFileScope() = default;
CVLocalScope::~CVLocalScope() = default;

// ---- file scope ----
CVFileScopeImpl::CVFileScopeImpl(const char* name, std::uint32_t low, std::uint32_t high)
    : CVAddrRangeImpl(low, high), name_(name), cursor_(0) {}

CVFileScopeImpl::~CVFileScopeImpl() = default;

void CVFileScopeImpl::AddSrcName(const char* name) {
    // A walk standing on a name stays there, while one at the end moves to the new end. With two
    // names and cursor_ 2, adding a third makes cursor_ 3, so NextSrcName still returns null.
    const bool onName = cursor_ < sourceNames_.size();
    sourceNames_.push_back(name);
    if (!onName) cursor_ = sourceNames_.size();
}

const char* CVFileScopeImpl::FirstSrcName() {
    cursor_ = 0;
    return sourceNames_.empty() ? nullptr : sourceNames_[0];
}

const char* CVFileScopeImpl::NextSrcName() {
    if (cursor_ >= sourceNames_.size()) return nullptr;
    ++cursor_;
    return cursor_ < sourceNames_.size() ? sourceNames_[cursor_] : nullptr;
}

// ---- local scope ----
CVLocalScopeImpl::CVLocalScopeImpl(std::uint32_t low, std::uint32_t high, std::uint32_t unitId)
    : CVAddrRangeImpl(low, high), unitId_(unitId) {}

CVLocalScopeImpl::~CVLocalScopeImpl() {
    for (CVLocalScope* child : subScopes_) delete child;
}

void CVLocalScopeImpl::SetParent(CVLocalScope* parent) {
    // Null leaves the present parent in place; it does not detach the scope.
    if (parent && parent != this) parent_ = parent;
}

CVLocalScope* CVLocalScopeImpl::FindScope(std::uint32_t address) {
    if (!Contains(address)) return nullptr;
    // Children are asked first so that the deepest match wins: if this scope spans 0 to 100 and a
    // child 20 to 40, address 30 gives the child and 50 gives this scope.
    for (CVLocalScope* child : subScopes_)
        if (CVLocalScope* found = child->FindScope(address)) return found;
    return this;
}

const CVLocalScope* CVLocalScopeImpl::FindScope(std::uint32_t address) const {
    return const_cast<CVLocalScopeImpl*>(this)->FindScope(address);
}

const CVLocalScopeList* CVLocalScopeImpl::AddSubScope(CVLocalScope* child) {
    if (child && child != this) {
        // The destructor deletes each entry, so a child may be added once and to one parent only.
        subScopes_.push_back(child);
        child->SetParent(this);
    }
    return &subScopes_;
}

bool CVLocalScopeImpl::ReadInPlace(UnitImage& image, CVLocalScope* parent) {
    SetParent(parent);
    return CVScopeNameTableImpl::ReadInPlace(image);
}

void CVLocalScopeImpl::ReleaseInPlace() {
    CVLocalScopeList().swap(subScopes_);
    CVLocationList().swap(frameBase_);
    CVScopeNameTableImpl::ReleaseInPlace();
}
