#include "core/target/target_work_gate.h"


namespace qel::core {

bool refusedInsideTargetWork() {
    if (!win::insideTargetWork()) return false;
    errorState().raise(kErrTargetWorkUnderWay);
    return true;
}

}  // namespace qel::core
