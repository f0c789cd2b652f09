// The type definitions that later units may repeat, kept by the on-demand
// database once their unit is saved: a repeat's ids answer with these
// records while no unit holds the first definition. The records are written
// and re-linked in an image of their own, so they are records of the same
// classes as a unit file gives and answer every question the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/cppdb/id_map.h"
#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/unit_image.h"

namespace qel::core::cppdb {

class SharedDefinitions {
public:
    // Keeps the types (each with its id) and the members they hold. False,
    // with nothing kept, when the image of them cannot be read back.
    bool keep(std::span<const std::pair<std::uint32_t, const CVType*>> types);
    CVType* type(std::uint32_t id) const;
    // A member of a kept type, by its own id.
    CVVariable* member(std::uint32_t id) const;
    void clear();

private:
    std::vector<std::unique_ptr<UnitImage>> images_;
    IdMap<CVType> types_;
    IdMap<CVVariable> members_;
};

}  // namespace qel::core::cppdb
