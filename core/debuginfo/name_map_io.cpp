/*
 * Looks up names in a name map and moves such maps to and from unit data, as a count followed by
 * name and id pairs.
 */
#include "core/debuginfo/name_map_io.h"

#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

std::uint32_t firstWithName(const CVNameIdMap& map, const char* name) {
    // Equal names keep their order of adding, so this finds the earliest.
    auto it = map.lower_bound(name ? name : "");
    return it != map.end() && sameName(it->first, name) ? it->second : 0;
}

void writeNameMap(const CVNameIdMap& map, UnitWriter& out) {
    out.u32(static_cast<std::uint32_t>(map.size()));
    for (const auto& [name, id] : map) {
        out.text(name);
        out.u32(id);
    }
}

bool readNameMap(UnitImage& image, CVNameIdMap& map) {
    std::uint32_t count = 0;
    if (!image.readCount(kNameEntryMinSize, count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        std::uint32_t id = 0;
        // Entries read before a failure stay in the map.
        if (!image.readText(name) || !image.readU32(id)) return false;
        map.emplace(name, id);
    }
    return true;
}
