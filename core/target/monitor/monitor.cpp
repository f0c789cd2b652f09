#include "core/target/monitor/monitor.h"

namespace qel::core::monitor {

Monitor& monitor() {
    static Monitor instance;
    return instance;
}

}  // namespace qel::core::monitor
