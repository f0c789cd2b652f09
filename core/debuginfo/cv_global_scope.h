// The root scope of a database: the program's global names, the records it
// keeps by id at program level, and the compilation units by name.
#pragma once

#include <cstdint>
#include <map>

#include "core/debuginfo/cv_name_table.h"
#include "core/debuginfo/cv_scope_name_table.h"
#include "platform/portable_types.h"

// Unit names compare with the letters A to Z folded to lower case.
struct UnitNameLess {
    bool operator()(const char* a, const char* b) const;
};

class QEL_EXPORT CVGlobalScope : public CVScopeNameTableImpl, public CVNameTableImpl {
public:
    CVGlobalScope() = default;
    ~CVGlobalScope() override;

    // 0 when no unit has the name.
    std::uint32_t FindUnitId(const char* name) const;
    // Records the pair; a name already present (in any letter case) gets the
    // new id. The text is kept, not copied.
    void SetUnitId(const char* name, std::uint32_t unitId);
    // Empties both tables and the unit names; either table's Clear reaches it.
    void Clear() override;

    // Both bases name these; the root answers as a name table.
    using CVNameTableImpl::ReadInPlace;
    using CVNameTableImpl::ReleaseInPlace;
    using CVNameTableImpl::Write;

private:
    std::map<const char*, std::uint32_t, UnitNameLess> units_;
};
