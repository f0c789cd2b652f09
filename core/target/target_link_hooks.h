// What the frame needs of the target-control layer: whether the target offers
// a numbered service, and ending the work with the target when the library
// is unloaded. Until the target-control layer answers, no service is offered
// and there is no connection to end.
#pragma once

#include <cstdint>

namespace qel::core {

bool targetServiceAvailable(std::int32_t query);
void endTargetWorkOnExit();

}  // namespace qel::core
