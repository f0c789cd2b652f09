// Which frame and view classes make each kind's windows. A kind whose
// classes are not yet part of the library answers none.
#include "addins/rtos/library/window_kinds.h"

#include "addins/rtos/kernel/ckn_view.h"
#include "addins/rtos/kernel/ckn_wnd.h"
#include "addins/rtos/taskpause/kn_tsk_pause_view.h"
#include "addins/rtos/taskpause/kn_tsk_pause_wnd.h"

namespace qel::rtos {

RtosWindowClasses windowClasses(RtosWindowKind kind) {
    switch (kind) {
        case RtosWindowKind::KernelState:
            return {&CKnWnd::staticMetaObject, &CKnView::staticMetaObject};
        case RtosWindowKind::TaskPause:
            return {&CKnTskPauseWnd::staticMetaObject, &CKnTskPauseView::staticMetaObject};
        case RtosWindowKind::KernelTrace:
        case RtosWindowKind::KernelAnalysis:
        case RtosWindowKind::TaskTrace:
        case RtosWindowKind::TaskAnalysis:
            break;
    }
    return {};
}

}  // namespace qel::rtos
