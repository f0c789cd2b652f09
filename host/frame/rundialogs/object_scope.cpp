/*
 * Pairs each stored object name with its native spelling, finds the current object by stored name,
 * and gives a stored name back to the core to make it current.
 */
#include "host/frame/rundialogs/object_scope.h"

#include "core/symbols/native_path.h"
#include "host/frame/rundialogs/core_name_list.h"

#include <algorithm>

namespace qel::host {

std::vector<ScopeObject> ObjectScope::objects() const {
    std::vector<ScopeObject> objects;
    for (std::string& name : coreNames(core_.LOAD_GetOBJname)) {
        // Made before `name` is moved from; after the move there would be nothing reliable to
        // convert.
        std::string shown = core::toNativePath(name);
        objects.push_back({std::move(name), std::move(shown)});
    }
    return objects;
}

std::optional<std::size_t> ObjectScope::current(const std::vector<ScopeObject>& objects) const {
    const char* now = core_.LOAD_GetNowObj ? core_.LOAD_GetNowObj() : nullptr;
    if (!now) return std::nullopt;
    const auto found =
        std::find_if(objects.begin(), objects.end(), [&](const ScopeObject& object) { return object.stored == now; });
    if (found == objects.end()) return std::nullopt;
    return static_cast<std::size_t>(found - objects.begin());
}

bool ObjectScope::choose(const std::string& stored) const {
    // Only a return of 1 is success; a core without the function is refused the same way.
    if (core_.LOAD_SetObjScope && core_.LOAD_SetObjScope(stored.c_str()) == 1) return true;
    errors_.current();
    return false;
}

}  // namespace qel::host
