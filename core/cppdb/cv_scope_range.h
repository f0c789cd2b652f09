// The address range of one top-level local scope of a saved unit and the id
// of that unit: what stays in memory to tell which unit holds an address
// without reading any unit file.
#pragma once

#include <cstdint>

#include "core/debuginfo/cv_scopes.h"

class CVScopeRange : public CVAddrRangeImpl {
public:
    // Keeps no link to the scope: the scope goes when its unit is saved.
    explicit CVScopeRange(const CVLocalScope& scope)
        : CVAddrRangeImpl(scope.GetLow(), scope.GetHigh()), unitId_(scope.GetUnitId()) {}

    std::uint32_t GetUnitId() const { return unitId_; }

private:
    std::uint32_t unitId_;
};
