/*
 * Forwards the frame's two requests to the IN1_ functions, keeping no state.
 */
#include "core/target/target_link_hooks.h"

#include "core/api/in1.h"

namespace qel::core {

bool targetServiceAvailable(std::int32_t query) { return IN1_Get_service_info(query) != 0; }

void endTargetWorkOnExit() { IN1_Clear_OnExit(); }

}  // namespace qel::core
