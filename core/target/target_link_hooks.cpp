#include "core/target/target_link_hooks.h"

namespace qel::core {

bool targetServiceAvailable(std::int32_t) { return false; }

void endTargetWorkOnExit() {}

}  // namespace qel::core
