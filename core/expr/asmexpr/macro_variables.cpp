/*
 * Keeps macro variables in a plain list, searched from the front by exact name.
 */
#include "core/expr/asmexpr/macro_variables.h"

namespace qel::core::expr::asmexpr {

std::optional<std::uint32_t> MacroVariables::find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return e.value;
    return std::nullopt;
}

bool MacroVariables::set(std::string_view name, std::uint32_t value) {
    for (Entry& e : entries_)
        if (e.name == name) {
            e.value = value;
            return true;
        }
    // Reached only by new names, so a full table still accepts new values for existing ones.
    if (entries_.size() >= kCapacity) return false;
    entries_.push_back({std::string(name), value});
    return true;
}

}  // namespace qel::core::expr::asmexpr
