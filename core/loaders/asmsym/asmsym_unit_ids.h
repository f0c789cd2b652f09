// Unit ids of the file scopes the symbol file opens. A scope is numbered
// after its first source's section key plus one, unless the database holds
// a unit of that id already (the IEEE-695 file of the same set numbers its
// units by position): entering it again would replace that unit and drop
// its names, so such a scope takes an id no unit and no other key uses.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "core/loaders/asmsym/asmsym_tables.h"

namespace qel::core::loaders::asmsym {

class AsmSymUnitIds {
public:
    // Notes the units the database holds now and the ids the keys ask for.
    explicit AsmSymUnitIds(const AsmSymSections& sections);

    std::uint32_t forKey(std::uint32_t key);

private:
    std::uint32_t freshId();

    std::set<std::uint32_t> taken_;
    std::set<std::uint32_t> existing_;
    std::map<std::uint32_t, std::uint32_t> moved_;
};

}  // namespace qel::core::loaders::asmsym
