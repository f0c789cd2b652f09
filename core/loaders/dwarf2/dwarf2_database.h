// What the DWARF 2 readers register in the debugging-information database.
// The database's writers stand behind it; until they exist, tests record
// what the readers hand over.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::core::loaders {

class Dwarf2Database {
public:
    virtual ~Dwarf2Database() = default;
    // A base-type record (size 0, unsigned) kept under its id only.
    virtual bool addBuiltinType(std::string_view name, std::uint32_t kind, std::uint32_t id) = 0;
    // Opens the file scope of a compilation unit; ranges are inclusive.
    virtual bool addFileScope(std::string_view name, std::uint32_t low, std::uint32_t last,
                              std::uint32_t unitId) = 0;
    // Opens an unnamed block scope inside the innermost open scope.
    virtual bool addSubScope(std::uint32_t low, std::uint32_t last) = 0;
    virtual void endScope() = 0;
    // Appends a source-file name to the file scope of the unit.
    virtual bool addSrcName(std::uint32_t unitId, std::string_view name) = 0;
};

}  // namespace qel::core::loaders
