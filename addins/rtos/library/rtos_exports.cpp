// The 24 exports: one template per kind, made on the host's document class;
// at most nine kernel-state windows, one of every other kind.
#include "addins/rtos/api/rtoswin.h"

#include "addins/rtos/library/rtos_library.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"

namespace qel::rtos {
namespace {

// Makes the document template of one window kind. It has to run before create, which returns 0 for
// a kind without a template.
std::int32_t initialize(RtosWindowKind kind) {
    const RtosWindowClasses classes = windowClasses(kind);
    CVqbDocTemplate* made = nullptr;
    if (classes.frame && classes.view) {
        made = vqbApp().CreateDocTemplate(kindInfo(kind).resourceId, &CVqbDoc::staticMetaObject, classes.frame,
                                          classes.view);
    }
    // Stored even when null, so after a failed attempt the kind has no template and cannot be
    // opened.
    rtosLibrary().setDocTemplate(kind, made);
    return made ? 1 : 0;
}

std::int32_t openNew(RtosWindowKind kind, std::int32_t windowId) {
    CVqbDocTemplate* docTemplate = rtosLibrary().docTemplate(kind);
    if (!rtosLibrary().bound() || !docTemplate) return 0;
    // The template is shared by all windows of its kind, so the id has to be set just before the
    // frame is created from it and replaces the one of the previous window.
    docTemplate->SetWinID(windowId);
    return vqbApp().CreateMDIChildFrame(docTemplate);
}

// Checks only the binding, the template and the number of open windows. Whether the target's state
// and the other windows allow it is answered by the IsEnableToOpen exports, which the caller has
// to ask first.
std::int32_t create(RtosWindowKind kind, std::int32_t windowId) {
    const RtosWindowKindInfo& info = kindInfo(kind);
    if (!rtosLibrary().bound() || !rtosLibrary().docTemplate(kind)) return 0;
    const int open = vqbApp().CountOpenMDIChildFrameByName(info.viewClass);
    if (info.atMostOpen == 1) {
        // A kind limited to one window hands back the one already open, and windowId is not used.
        if (open >= 1) return vqbApp().ActiveMDIChildFrameByName(info.viewClass);
    } else if (open >= info.atMostOpen) {
        // Kinds with a higher limit refuse instead: with a limit of nine, eight open windows allow
        // a ninth, and nine give 0.
        return 0;
    }
    return openNew(kind, windowId);
}

// Asked by the trace kinds and by the task pause window, which may not be opened while the target
// runs.
bool targetRuns() {
    std::int32_t state = 0;
    VQB_Check_run(&state, 0);  // only the state counts, cached or asked
    return state == host::kTargetRunning;
}

// The kernel trace and analysis windows and the task trace and analysis
// windows read the same trace and exclude each other.
std::int32_t mayOpenTraceKind(const char* const (&excluding)[4]) {
    // Has to come first: the next line calls through the core table, whose pointers are null until
    // they are bound.
    if (!rtosLibrary().bound()) return 0;
    if (rtosLibrary().core().IN2_Get_target_type() != 1) return 0;
    if (targetRuns()) return 0;
    // One open window from the list is enough to refuse.
    for (const char* name : excluding) {
        if (vqbApp().QueryOpenWindow(name, 0, nullptr)) return 0;
    }
    return 1;
}

// View class names, matched as text, so renaming a class means changing it here too. The kernel
// trace's own two views are not listed, so its trace and analysis windows can be open side by
// side; the list below does the same for the task trace.
constexpr const char* kExcludedByKernelTrace[4] = {"COSTraceView", "COSAnalyzeView", "CTraceEventFormView",
                                                   "CPerfDlg"};
constexpr const char* kExcludedByTaskTrace[4] = {"CKNTraceView", "CKNAnalyzeView", "CTraceEventFormView",
                                                 "CPerfDlg"};

// Comes straight from the kind's table entry, so it needs neither a bound core nor a template.
std::int32_t optionMenu(RtosWindowKind kind) { return static_cast<std::int32_t>(kindInfo(kind).optionMenuId); }

}  // namespace
}  // namespace qel::rtos

using qel::rtos::RtosWindowKind;

extern "C" {

// Each kind has the same four exports: initialize, create, ask whether opening is allowed, and get
// the option menu id. They differ only in the kind passed on and in the rule for opening. C
// linkage keeps the names unmangled, so renaming one breaks whoever looks it up by name.
std::int32_t InitializeMDIChildFrame() { return qel::rtos::initialize(RtosWindowKind::KernelState); }
std::int32_t CreateMDIChildFrame(std::int32_t windowId) {
    return qel::rtos::create(RtosWindowKind::KernelState, windowId);
}
// The kernel state window needs only the bound core, so it may be opened while the target runs.
std::int32_t IsEnableToOpenMDIChildFrame() { return qel::rtos::rtosLibrary().bound() ? 1 : 0; }
std::int32_t GetOptionMenuID() { return qel::rtos::optionMenu(RtosWindowKind::KernelState); }

std::int32_t InitializeKNTraceWindow() { return qel::rtos::initialize(RtosWindowKind::KernelTrace); }
std::int32_t CreateKNTraceWindow(std::int32_t windowId) {
    return qel::rtos::create(RtosWindowKind::KernelTrace, windowId);
}
std::int32_t IsEnableToOpenKNTraceWindow() {
    return qel::rtos::mayOpenTraceKind(qel::rtos::kExcludedByKernelTrace);
}
std::int32_t GetOptionMenuIDKNTraceWindow() { return qel::rtos::optionMenu(RtosWindowKind::KernelTrace); }

std::int32_t InitializeKNAnalyzeWindow() { return qel::rtos::initialize(RtosWindowKind::KernelAnalysis); }
std::int32_t CreateKNAnalyzeWindow(std::int32_t windowId) {
    return qel::rtos::create(RtosWindowKind::KernelAnalysis, windowId);
}
std::int32_t IsEnableToOpenKNAnalyzeWindow() {
    return qel::rtos::mayOpenTraceKind(qel::rtos::kExcludedByKernelTrace);
}
std::int32_t GetOptionMenuIDKNAnalyzeWindow() { return qel::rtos::optionMenu(RtosWindowKind::KernelAnalysis); }

std::int32_t InitializeKNTskPauseWindow() { return qel::rtos::initialize(RtosWindowKind::TaskPause); }
std::int32_t CreateKNTskPauseWindow(std::int32_t windowId) {
    return qel::rtos::create(RtosWindowKind::TaskPause, windowId);
}
std::int32_t IsEnableToOpenKNTskPauseWindow() {
    // Needs a stopped target like the trace windows, but neither a certain target type nor the
    // absence of other windows.
    if (!qel::rtos::rtosLibrary().bound()) return 0;
    return qel::rtos::targetRuns() ? 0 : 1;
}
std::int32_t GetOptionMenuIDKNTskPauseWindow() { return qel::rtos::optionMenu(RtosWindowKind::TaskPause); }

std::int32_t InitializeOSTraceWindow() { return qel::rtos::initialize(RtosWindowKind::TaskTrace); }
std::int32_t CreateOSTraceWindow(std::int32_t windowId) {
    return qel::rtos::create(RtosWindowKind::TaskTrace, windowId);
}
// Uses the opposite list from the kernel trace's: here the open kernel trace views are what
// prevents opening.
std::int32_t IsEnableToOpenOSTraceWindow() { return qel::rtos::mayOpenTraceKind(qel::rtos::kExcludedByTaskTrace); }
std::int32_t GetOptionMenuIDOSTraceWindow() { return qel::rtos::optionMenu(RtosWindowKind::TaskTrace); }

std::int32_t InitializeOSAnalyzeWindow() { return qel::rtos::initialize(RtosWindowKind::TaskAnalysis); }
std::int32_t CreateOSAnalyzeWindow(std::int32_t windowId) {
    return qel::rtos::create(RtosWindowKind::TaskAnalysis, windowId);
}
std::int32_t IsEnableToOpenOSAnalyzeWindow() {
    return qel::rtos::mayOpenTraceKind(qel::rtos::kExcludedByTaskTrace);
}
std::int32_t GetOptionMenuIDOSAnalyzeWindow() { return qel::rtos::optionMenu(RtosWindowKind::TaskAnalysis); }

}  // extern "C"
