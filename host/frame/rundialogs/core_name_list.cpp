/*
 * Copies each name into its own string before asking for the next; kFirstName must come first,
 * because the walk keeps the position itself.
 */
#include "host/frame/rundialogs/core_name_list.h"

namespace qel::host {

namespace {
constexpr std::int32_t kFirstName = 2;
constexpr std::int32_t kNextName = 3;
}  // namespace

std::vector<std::string> coreNames(CoreNameWalk walk) {
    std::vector<std::string> names;
    if (!walk) return names;
    for (const char* name = walk(kFirstName); name; name = walk(kNextName)) names.emplace_back(name);
    return names;
}

}  // namespace qel::host
