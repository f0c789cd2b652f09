// Which frame and view classes make each kind's windows. A kind whose
// classes are not yet part of the library answers none.
#include "addins/rtos/library/window_kinds.h"

#include "addins/rtos/kernel/ckn_view.h"
#include "addins/rtos/kernel/ckn_wnd.h"
#include "addins/rtos/kntrace/ckn_analyze_view.h"
#include "addins/rtos/kntrace/ckn_analyze_wnd.h"
#include "addins/rtos/kntrace/ckn_trace_view.h"
#include "addins/rtos/kntrace/ckn_trace_wnd.h"
#include "addins/rtos/taskpause/kn_tsk_pause_view.h"
#include "addins/rtos/taskpause/kn_tsk_pause_wnd.h"
#include "addins/rtos/tasktrace/cos_analyze_view.h"
#include "addins/rtos/tasktrace/cos_analyze_wnd.h"
#include "addins/rtos/tasktrace/cos_trace_view.h"
#include "addins/rtos/tasktrace/cos_trace_wnd.h"

namespace qel::rtos {

RtosWindowClasses windowClasses(RtosWindowKind kind) {
    switch (kind) {
        case RtosWindowKind::KernelState:
            return {&CKnWnd::staticMetaObject, &CKnView::staticMetaObject};
        case RtosWindowKind::TaskPause:
            return {&CKnTskPauseWnd::staticMetaObject, &CKnTskPauseView::staticMetaObject};
        case RtosWindowKind::KernelTrace:
            return {&CKNTraceWnd::staticMetaObject, &CKNTraceView::staticMetaObject};
        case RtosWindowKind::KernelAnalysis:
            return {&CKNAnalyzeWnd::staticMetaObject, &CKNAnalyzeView::staticMetaObject};
        case RtosWindowKind::TaskTrace:
            return {&COSTraceWnd::staticMetaObject, &COSTraceView::staticMetaObject};
        case RtosWindowKind::TaskAnalysis:
            return {&COSAnalyzeWnd::staticMetaObject, &COSAnalyzeView::staticMetaObject};
    }
    return {};
}

}  // namespace qel::rtos
