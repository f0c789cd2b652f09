// Units, their source names and functions, the address look-ups over the
// range index, and the current scope with its frame base.
#include "core/cppdb/cppdb_on_demand.h"
#include "core/cppdb/scope_chain.h"


// The first position whose range does not lie wholly before the address.
std::size_t CCppDBOnDemand::rangePosition(std::uint32_t address) const {
    return qel::core::cppdb::firstRangeNotBefore(unitRangeIndex_, address);
}

// The range the search finds. Without acceptGap it must hold the address;
// with it, any range but the first may lie after the address (the unit's
// own look-up then decides).
const CVScopeRange* CCppDBOnDemand::rangeFor(std::uint32_t address, bool acceptGap) const {
    const std::size_t pos = rangePosition(address);
    // An address past the last range gets a position equal to the size, so this test has to come
    // before the index is read.
    if (pos >= unitRangeIndex_.size()) return nullptr;
    const CVScopeRange* r = unitRangeIndex_[pos];
    if (r->Contains(address)) return r;
    // Position 0 has no range before it, so an address below the first range is refused even with
    // acceptGap. At any later position the address lies in the gap before this range, and the
    // caller gets the range that follows the gap.
    return acceptGap && pos != 0 ? r : nullptr;
}

// Takes only a range that really holds the address, since nothing after this look-up checks it
// again. The unit is loaded into rangeCache_ just to get its name, which leaves the units in
// functionCache_ and scopeCache_ as they are.
bool CCppDBOnDemand::Addr2CompUnit(std::uint32_t address, std::uint32_t* unitId,
                                   const char** unitName) {
    if (unitScopes_.empty()) return false;
    const CVScopeRange* r = rangeFor(address, false);
    if (!r || r->GetUnitId() == 0) return false;
    CVOnDemandFileScope* unit = load(rangeCache_, r->GetUnitId());
    if (!unit) return false;
    if (unitId) *unitId = r->GetUnitId();
    if (unitName) *unitName = unit->GetName();
    return true;
}

bool CCppDBOnDemand::Name2CompUnitID(const char* unitName, std::uint32_t* unitId) {
    if (!unitName) return false;
    // Id 0 stands for an unknown name, so a unit with id 0 could not be found this way.
    const std::uint32_t id = global_.FindUnitId(unitName);
    if (!id) return false;
    if (unitId) *unitId = id;
    return true;
}

bool CCppDBOnDemand::GetFirstCompUnit(std::uint32_t* unitId, const char** unitName) {
    // The listing walks unitNames_, which AddFileScope fills, so it loads no unit. unitIterating_
    // tells GetNextCompUnit whether the cursor may be advanced.
    unitCursor_ = unitNames_.begin();
    unitIterating_ = unitCursor_ != unitNames_.end();
    if (!unitIterating_) return false;
    if (unitId) *unitId = unitCursor_->first;
    if (unitName) *unitName = unitCursor_->second;
    return true;
}

bool CCppDBOnDemand::GetNextCompUnit(std::uint32_t* unitId, const char** unitName) {
    if (!unitIterating_) return false;
    if (++unitCursor_ == unitNames_.end()) {
        // Clearing the flag makes further calls fail at the first test instead of stepping past
        // the end.
        unitIterating_ = false;
        return false;
    }
    if (unitId) *unitId = unitCursor_->first;
    if (unitName) *unitName = unitCursor_->second;
    return true;
}

bool CCppDBOnDemand::GetFirstSrcName(std::uint32_t unitId, const char** sourceName) {
    auto it = unitSourceNames_.find(unitId);
    if (it == unitSourceNames_.end()) return false;
    // AddSrcName without a unit id appends to this same list pointer, so starting a listing also
    // redirects that writer to the listed unit.
    sourceList_ = &it->second;
    sourceCursor_ = 0;
    if (sourceList_->empty()) return false;
    if (sourceName) *sourceName = sourceList_->front();
    return true;
}

bool CCppDBOnDemand::GetNextSrcName(const char** sourceName) {
    if (!sourceList_ || sourceCursor_ >= sourceList_->size()) return false;
    // With two names, GetFirstSrcName gives index 0, the next call moves to 1, and the one after
    // moves to 2 and fails. Later calls stop at the test above, so the cursor stays at 2.
    if (++sourceCursor_ >= sourceList_->size()) return false;
    if (sourceName) *sourceName = (*sourceList_)[sourceCursor_];
    return true;
}

bool CCppDBOnDemand::GetFirstFunc(std::uint32_t unitId, std::uint32_t* functionId) {
    CVOnDemandFileScope* unit = load(functionCache_, unitId);
    if (!unit) return false;
    const std::uint32_t id = unit->FirstFunctionId();
    if (!id) return false;
    if (functionId) *functionId = id;
    return true;
}

bool CCppDBOnDemand::GetNextFunc(std::uint32_t* functionId) {
    // The position is kept by the unit in functionCache_, not here. Addr2Func loads into the same
    // cache, so a listing assumes that no look-up has changed the unit since GetFirstFunc.
    CVOnDemandFileScope* unit = functionCache_.unit();
    if (!unit) return false;
    const std::uint32_t id = unit->NextFunctionId();
    if (!id) return false;
    if (functionId) *functionId = id;
    return true;
}

const CVFunction* CCppDBOnDemand::Addr2Func(std::uint32_t address) {
    const CVScopeRange* r = rangeFor(address, true);
    if (!r) return nullptr;
    CVOnDemandFileScope* unit = load(functionCache_, r->GetUnitId());
    // The range may start after the address, so FindFunctionAt decides whether a function is
    // there.
    return unit ? unit->FindFunctionAt(address) : nullptr;
}

bool CCppDBOnDemand::SetCurrentScope(std::uint32_t address) {
    if (unitScopes_.empty()) return false;
    // The unit already in scopeCache_ is asked first, without a range search. Its answer counts
    // only if it has both a local scope and a function for the address; otherwise the range index
    // picks the unit.
    if (CVOnDemandFileScope* unit = scopeCache_.unit()) {
        scopeCache_.localScope = unit->FindScope(address);
        if (scopeCache_.localScope) {
            scopeCache_.function = unit->FindFunctionAt(address);
            if (scopeCache_.function) return true;
        }
    }
    const CVScopeRange* r = rangeFor(address, true);
    if (!r) return false;
    // The index may name the very unit that was just asked. It is then asked again but not loaded
    // again.
    if (!scopeCache_.holds(r->GetUnitId())) {
        if (!load(scopeCache_, r->GetUnitId())) return false;
    }
    CVOnDemandFileScope* unit = scopeCache_.unit();
    scopeCache_.localScope = unit->FindScope(address);
    if (!scopeCache_.localScope) return false;
    scopeCache_.function = unit->FindFunctionAt(address);
    return scopeCache_.function != nullptr;
}

const CVLocationList* CCppDBOnDemand::GetCurrentFrameBase() {
    return qel::core::cppdb::frameBaseOf(currentLocal());
}

bool CCppDBOnDemand::GetOffsetFromPrevFBpos(std::int32_t* offset) {
    return qel::core::cppdb::outermostFrameOffset(currentLocal(), offset);
}
