/*
 * Compares typed names with the ends of stored unit paths, ignoring ASCII case and the kind of
 * separator. A whole match settles the search at once; otherwise the partial fits are collected,
 * and an id is set only if there is exactly one.
 */
#include "core/loaders/unit_name_match.h"

namespace qel::core::loaders {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

char folded(char c) {
    if (isSeparator(c)) return '/';
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Needs name no longer than unit, or the subtraction wraps and substr throws.
bool sameTail(std::string_view unit, std::string_view name) {
    const std::string_view tail = unit.substr(unit.size() - name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
        if (folded(tail[i]) != folded(name[i])) return false;
    return true;
}

}  // namespace

bool unitNameFits(std::string_view unit, std::string_view name) {
    if (name.empty() || name.size() > unit.size() || !sameTail(unit, name)) return false;
    // A name that starts with a separator carries its own boundary.
    return name.size() == unit.size() || isSeparator(name.front()) ||
           isSeparator(unit[unit.size() - name.size() - 1]);
}

// The candidates point into units, which must outlive the result unchanged.
UnitMatch matchUnitName(const std::vector<UnitName>& units, std::string_view name) {
    UnitMatch match;
    for (const UnitName& unit : units) {
        if (unit.name.size() == name.size() && sameTail(unit.name, name)) {
            match.candidates.assign(1, &unit);
            match.id = unit.id;
            return match;
        }
        if (unitNameFits(unit.name, name)) match.candidates.push_back(&unit);
    }
    if (match.candidates.size() == 1) match.id = match.candidates.front()->id;
    return match;
}

}  // namespace qel::core::loaders
