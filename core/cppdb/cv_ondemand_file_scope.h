// The file scope of one compilation unit of the on-demand database. It owns
// everything of its unit: the records by id (its name table), the file-local
// names, the unit's top-level local scopes with their blocks, and the
// variables registered as global while the unit is built. Saved, the whole
// unit becomes one record; read back from a unit image, it is rebuilt in the
// image's storage and everything it holds belongs to that image.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/debuginfo/cv_name_table.h"
#include "core/debuginfo/cv_scopes.h"

class CVOnDemandFileScope : public CVFileScopeImpl, public CVNameTableImpl {
public:
    // One per unit: plain heap storage, not the entity pools, which are
    // emptied whenever a unit has been saved.
    static void* operator new(std::size_t size);
    static void operator delete(void* scope) noexcept;

    CVOnDemandFileScope(const char* name, std::uint32_t low, std::uint32_t high,
                        std::uint32_t unitId);
    CVOnDemandFileScope(const CVOnDemandFileScope&) = delete;
    CVOnDemandFileScope& operator=(const CVOnDemandFileScope&) = delete;
    ~CVOnDemandFileScope() override;

    std::uint32_t unitId() const { return unitId_; }

    // Every scope opened as a top-level scope of the unit, in opening order.
    std::vector<CVLocalScope*>& GetLocalScopes() { return localScopes_; }
    // The innermost scope holding the address below the first top-level
    // scope (in opening order) that holds it.
    CVLocalScope* FindScope(std::uint32_t address);
    // Keeps the first variable of an id; a later one stays with the caller.
    bool AddGlobalVariable(std::uint32_t id, CVVariable* variable);
    std::map<std::uint32_t, CVVariable*>& GetGlobalVariables() { return globals_; }
    void DeleteGlobalVariables();

    // Both tables answer with the whole unit: its id, range and name, the
    // source names, the records, the file-local names and every local scope.
    // The global variables are not written.
    void Write(UnitWriter& out) const override;
    // The unit record read after the fixed block; ReadUnit is the entry.
    bool ReadInPlace(UnitImage& image) override;
    void ReleaseInPlace() override;
    void Clear() override;

    // The unit the payload of a unit file holds, built in the image; null,
    // with the image failed, when any check fails, when the unit is not the
    // expected one, or when bytes are left over.
    static CVOnDemandFileScope* ReadUnit(UnitImage& image, std::uint32_t expectedUnitId);

private:
    std::uint32_t unitId_;
    std::vector<CVLocalScope*> localScopes_;
    std::map<std::uint32_t, CVVariable*> globals_;
    bool inImage_ = false;
};
