/*
 * Looks commands up by id; an unknown id is neither enabled nor checked, and run asks enabled
 * first, so an empty handler is refused rather than called.
 */
#include "host/frame/commands/command_router.h"

namespace qel::host {

// Adding an id again replaces its earlier route.
void CommandRouter::add(std::uint32_t id, CommandRoute route) { routes_[id] = std::move(route); }

bool CommandRouter::enabled(std::uint32_t id) const {
    const auto found = routes_.find(id);
    if (found == routes_.end() || !found->second.run) return false;
    return !found->second.enabled || found->second.enabled();
}

bool CommandRouter::checked(std::uint32_t id) const {
    const auto found = routes_.find(id);
    return found != routes_.end() && found->second.checked && found->second.checked();
}

bool CommandRouter::run(std::uint32_t id) {
    if (!enabled(id)) return false;
    routes_.at(id).run();
    return true;
}

}  // namespace qel::host
