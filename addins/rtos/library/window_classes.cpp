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
#include "host/frame/views/window_menus.h"

namespace qel::rtos {
namespace {

// The kinds' option menus for the host's Shortcut Key page, taken back as
// the library is unloaded.
const host::WindowMenuRegistration menus[] = {
    {kindInfo(RtosWindowKind::KernelState).optionMenuId, &CKnWnd::OptionMenu},
    {kindInfo(RtosWindowKind::TaskPause).optionMenuId, &CKnTskPauseWnd::OptionMenu},
    {kindInfo(RtosWindowKind::KernelTrace).optionMenuId, &CKNTraceWnd::OptionMenu},
    {kindInfo(RtosWindowKind::KernelAnalysis).optionMenuId, &CKNAnalyzeWnd::OptionMenu},
    {kindInfo(RtosWindowKind::TaskTrace).optionMenuId, &COSTraceWnd::OptionMenu},
    {kindInfo(RtosWindowKind::TaskAnalysis).optionMenuId, &COSAnalyzeWnd::OptionMenu},
};

}  // namespace

// Pairs the meta-object of a kind's frame class with that of its view class, in the order of the
// RtosWindowClasses members: frame first, view second. Both members have the same pointer type, so
// the compiler would accept a swapped pair. The pointers refer to static objects of the classes,
// so a caller must not delete them, and they stay valid while the library is loaded. A new kind
// needs a case here as well as a row in kRtosWindowKindTable, which is indexed by the enumerator's
// value.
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
    // Reached for a value that matches no case; both pointers keep their default of null, so a
    // caller has to test them before creating a window.
    return {};
}

}  // namespace qel::rtos
