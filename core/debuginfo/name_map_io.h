// Looking up, writing and reading back the name maps of the type records and
// the scope-name tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/debuginfo/name_map.h"

class UnitImage;
class UnitWriter;

// Each entry of a name map is at least its zero byte and its id.
inline constexpr std::size_t kNameEntryMinSize = 5;

// The id of the first entry with the name; 0 when there is none.
std::uint32_t firstWithName(const CVNameIdMap& map, const char* name);

// The count, then each name with its id.
void writeNameMap(const CVNameIdMap& map, UnitWriter& out);
// The entries writeNameMap wrote, their names pointing into the image. False
// at the first entry that does not fit the image.
bool readNameMap(UnitImage& image, CVNameIdMap& map);
