// Objects, compilation units, functions and sections as the LOAD_ exports
// see them. Every failure sets the current error; texts handed out belong
// to the symbol tables or the database.
#pragma once

#include <cstdint>
#include <optional>

#include "core/loaders/debug_info_access.h"
#include "core/loaders/line_queries.h"

namespace qel::core::loaders {

struct FunctionAtAddress {
    const char* function = nullptr;
    SourceLine line;
};

struct SectionInfo {
    const char* name = nullptr;
    const char* objectName = nullptr;
    const char* attributes = nullptr;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

namespace program_queries {

bool setObjectScope(const char* name);
bool setAddressScope(std::uint32_t address);
const char* objectAt(std::uint32_t address);
const char* currentObject();
const char* unitName(std::int32_t mode);

const char* unitFunctionName(const char* unit, std::int32_t mode);
std::optional<FunctionSpan> anyFunction(std::int32_t mode);
std::optional<FunctionAtAddress> functionAt(std::uint32_t address);
// The source position of a function's start; without a unit the name is
// looked up from the scope of the chosen frame or the program counter.
std::optional<SourceLine> functionLine(const char* unit, const char* function);
std::optional<std::uint32_t> functionStart(const char* unit, const char* function);

std::optional<SectionInfo> section(std::int32_t mode);

}  // namespace program_queries
}  // namespace qel::core::loaders
