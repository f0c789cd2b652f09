// The DWARF 2 readers' registrations going into the library's own
// debugging-information database.
#pragma once

#include "core/loaders/dwarf2/dwarf2_database.h"

namespace qel::core::loaders {

class CppDbDwarf2Database final : public Dwarf2Database {
public:
    bool addBuiltinType(std::string_view name, std::uint32_t kind, std::uint32_t id) override;
    bool addFileScope(std::string_view name, std::uint32_t low, std::uint32_t last,
                      std::uint32_t unitId) override;
    bool addSubScope(std::uint32_t low, std::uint32_t last) override;
    void endScope() override;
    bool addSrcName(std::uint32_t unitId, std::string_view name) override;
};

}  // namespace qel::core::loaders
