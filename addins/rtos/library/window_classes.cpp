// Which frame and view classes make each kind's windows. A kind whose
// classes are not yet part of the library answers none.
#include "addins/rtos/library/window_kinds.h"

namespace qel::rtos {

RtosWindowClasses windowClasses(RtosWindowKind kind) {
    switch (kind) {
        case RtosWindowKind::KernelState:
        case RtosWindowKind::KernelTrace:
        case RtosWindowKind::KernelAnalysis:
        case RtosWindowKind::TaskPause:
        case RtosWindowKind::TaskTrace:
        case RtosWindowKind::TaskAnalysis:
            break;
    }
    return {};
}

}  // namespace qel::rtos
