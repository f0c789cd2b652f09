// One unit read back from its file and rebuilt in a unit image. Each query
// family of the on-demand database has a cache of its own, so a record one
// family handed out stays valid while another family reads other units; a
// cache gives up its unit only when it reads another one.
#pragma once

#include <cstdint>
#include <memory>

#include "core/cppdb/cv_ondemand_file_scope.h"
#include "core/debuginfo/unit_image.h"

namespace qel::core::cppdb {

class UnitStore;

class UnitCache {
public:
    // The unit's file scope, read only when the cache does not hold the unit
    // already; null (and the cache empty) when the file is missing, changed
    // or damaged.
    CVOnDemandFileScope* Load(std::uint32_t unitId, UnitStore& store);
    void clear();

    CVOnDemandFileScope* unit() const { return scope_; }
    std::uint32_t unitId() const { return unitId_; }
    bool holds(std::uint32_t unitId) const { return scope_ && unitId_ == unitId; }

    // The current scope's place in the held unit (the current-scope cache
    // only).
    CVLocalScope* localScope = nullptr;
    const CVFunction* function = nullptr;

private:
    std::uint32_t unitId_ = 0;
    CVOnDemandFileScope* scope_ = nullptr;  // lives in image_
    std::unique_ptr<UnitImage> image_;
};

}  // namespace qel::core::cppdb
