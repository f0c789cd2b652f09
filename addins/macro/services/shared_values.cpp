/*
 * Keeps a process-wide list of named texts and gives macro programs three services to read, set
 * and delete them. The services copy names and values out of program memory, work on the one list
 * behind sharedValues() and write a found value back. Names are searched from the newest entry on,
 * and each name occurs at most once because setting a known name replaces its value.
 */
#include "addins/macro/services/shared_values.h"

#include "addins/macro/services/service_families.h"

#include <algorithm>

namespace qel::macro {

std::optional<std::string> MacroSharedValues::get(std::string_view name) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const SharedValue& e) { return e.name == name; });
    if (found == entries_.end()) return std::nullopt;
    return found->value;
}

bool MacroSharedValues::set(std::string_view name, std::string_view value) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const SharedValue& e) { return e.name == name; });
    if (found != entries_.end()) {
        found->value = std::string(value);
        return true;
    }
    // Tested only for a new name, so known names can still be changed when all 4,096 places are
    // taken.
    if (entries_.size() >= kMaxSharedValues) return false;
    entries_.push_front({std::string(name), std::string(value)});
    return true;
}

// An unknown name is ignored, which is why SvcDeleteShared gives 1 either way.
void MacroSharedValues::remove(std::string_view name) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const SharedValue& e) { return e.name == name; });
    if (found != entries_.end()) entries_.erase(found);
}

MacroSharedValues& sharedValues() {
    static MacroSharedValues values;
    return values;
}

std::uint32_t SvcGetShared(ServiceCall& call) {
    const std::string name = call.text(0, kSharedTextLength);
    const std::uint32_t out = call.arg(1);
    const auto value = sharedValues().get(name);
    // A missing name gives 0 without recording an error, and the output buffer stays untouched.
    if (!value) return 0;
    call.putText(out, *value, kSharedTextLength + 1);
    return 1;
}

std::uint32_t SvcSetShared(ServiceCall& call) {
    // All three services read names with the same limit of 63, so a longer name is cut alike
    // everywhere and still finds its value.
    const std::string name = call.text(0, kSharedTextLength);
    const std::string value = call.text(1, kSharedTextLength);
    return sharedValues().set(name, value) ? 1 : 0;
}

std::uint32_t SvcDeleteShared(ServiceCall& call) {
    sharedValues().remove(call.text(0, kSharedTextLength));
    return 1;
}

}  // namespace qel::macro
