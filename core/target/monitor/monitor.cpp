/*
 * Builds the process's one Monitor on first use and wires it to the core before any caller gets
 * it.
 */
#include "core/target/monitor/monitor.h"

#include "core/target/monitor/core_wiring.h"

namespace qel::core::monitor {

Monitor& monitor() {
    static Monitor& instance = []() -> Monitor& {
        static Monitor created;
        // This must not call monitor() itself: re-entering the initialiser of a static is
        // undefined.
        connectToCore(created);
        return created;
    }();
    return instance;
}

}  // namespace qel::core::monitor
