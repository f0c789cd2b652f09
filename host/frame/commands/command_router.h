// One table from command id to what runs it and when it is enabled or
// checked. Menus, tool-bar buttons and shortcut keys all reach commands
// through it; the window's update pass asks it for every id it shows.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <map>

namespace qel::host {

struct CommandRoute {
    std::function<void()> run;
    // Empty: always enabled.
    std::function<bool()> enabled;
    // Empty: never checked.
    std::function<bool()> checked;
};

class QEL_EXPORT CommandRouter {
public:
    void add(std::uint32_t id, CommandRoute route);
    bool has(std::uint32_t id) const { return routes_.contains(id); }

    // A command without a handler is disabled.
    bool enabled(std::uint32_t id) const;
    bool checked(std::uint32_t id) const;
    // Runs an enabled command; false when it is unknown or disabled.
    bool run(std::uint32_t id);

private:
    std::map<std::uint32_t, CommandRoute> routes_;
};

}  // namespace qel::host
