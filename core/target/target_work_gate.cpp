#include "core/target/target_work_gate.h"

#include "core/target/error_state.h"
#include "platform/window/target_work.h"

namespace qel::core {

bool refusedInsideTargetWork() {
    if (!win::insideTargetWork()) return false;
    errorState().raise(kErrTargetWorkUnderWay);
    return true;
}

}  // namespace qel::core
