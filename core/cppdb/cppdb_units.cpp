// The compilation units, their source names and their functions, listed in
// ascending unit id.
#include "core/cppdb/cppdb_in_memory.h"

bool CCppDBInMemory::Name2CompUnitID(const char* unitName, std::uint32_t* unitId) {
    if (!unitName) return false;
    // As 0 means not found, it is never handed out as a unit id.
    const std::uint32_t id = global_.FindUnitId(unitName);
    if (!id) return false;
    if (unitId) *unitId = id;
    return true;
}

bool CCppDBInMemory::GetFirstCompUnit(std::uint32_t* unitId, const char** unitName) {
    // The cursor walks unitScopes_ itself, so the entry it stands on must remain while units are
    // listed.
    unitCursor_ = unitScopes_.begin();
    unitIterating_ = unitCursor_ != unitScopes_.end();
    if (!unitIterating_) return false;
    if (unitId) *unitId = unitCursor_->first;
    if (unitName) *unitName = unitCursor_->second->GetName();
    return true;
}

bool CCppDBInMemory::GetNextCompUnit(std::uint32_t* unitId, const char** unitName) {
    if (!unitIterating_) return false;
    if (++unitCursor_ == unitScopes_.end()) {
        // Once the end is reached the flag blocks further steps, as advancing an end iterator is
        // undefined.
        unitIterating_ = false;
        return false;
    }
    if (unitId) *unitId = unitCursor_->first;
    if (unitName) *unitName = unitCursor_->second->GetName();
    return true;
}

bool CCppDBInMemory::GetFirstSrcName(std::uint32_t unitId, const char** sourceName) {
    auto it = unitScopes_.find(unitId);
    // Source names and functions share listedUnit_, so starting either listing for another unit
    // moves both. An unknown unit clears it, and a listing begun earlier then ends too.
    listedUnit_ = it != unitScopes_.end() ? it->second : nullptr;
    if (!listedUnit_) return false;
    const char* name = listedUnit_->FirstSrcName();
    if (!name) {
        listedUnit_ = nullptr;
        return false;
    }
    if (sourceName) *sourceName = name;
    return true;
}

bool CCppDBInMemory::GetNextSrcName(const char** sourceName) {
    if (!listedUnit_) return false;
    const char* name = listedUnit_->NextSrcName();
    if (!name) {
        // Forgetting the unit keeps later calls from asking it again. It also ends a function
        // listing of that unit, so the two should not be interleaved.
        listedUnit_ = nullptr;
        return false;
    }
    if (sourceName) *sourceName = name;
    return true;
}

bool CCppDBInMemory::GetFirstFunc(std::uint32_t unitId, std::uint32_t* functionId) {
    auto it = unitScopes_.find(unitId);
    listedUnit_ = it != unitScopes_.end() ? it->second : nullptr;
    if (!listedUnit_) return false;
    // The unit keeps the position of the listing, and id 0 marks its end.
    const std::uint32_t id = listedUnit_->FirstFunctionId();
    if (!id) return false;
    if (functionId) *functionId = id;
    return true;
}

bool CCppDBInMemory::GetNextFunc(std::uint32_t* functionId) {
    if (!listedUnit_) return false;
    const std::uint32_t id = listedUnit_->NextFunctionId();
    // Unlike with source names, listedUnit_ stays set at the end, so a further call asks the unit
    // again.
    if (!id) return false;
    if (functionId) *functionId = id;
    return true;
}
