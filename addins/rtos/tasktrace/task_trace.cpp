/*
 * Connects the trace's data, reader and conditions to the application: changes go out to the
 * document's views, and a stop dialog is made for the reader on request. Access to the reader or
 * the conditions passes through bind first, so a core that was replaced or has gone is noticed
 * before they are used.
 */
#include "addins/rtos/tasktrace/task_trace.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/tasktrace/rtos_information.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/dialogs/stop_dlg_core.h"

#include <QApplication>

namespace qel::rtos {
namespace {

// The host's stop dialog as the reader polls it.
class StopDialog final : public ComeStopCheck {
public:
    StopDialog() : dialog_(QApplication::activeWindow(), "Analyzing...") { created_ = dialog_.Create() == 1; }
    ~StopDialog() override { dialog_.DestroyWindow(); }
    // When the dialog could not be created the answer stays 0, so the reading goes on without it.
    int Check_Stop() override { return created_ ? dialog_.Check_Stop() : 0; }

private:
    CStopDlgCore dialog_;
    bool created_ = false;
};

}  // namespace

TaskTrace::TaskTrace() {
    data_.setResolveEntry([](int id) { ResolveTaskEntry(id); });
    data_.setNotify([](CVqbDocView* sender, long hint) {
        if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(sender, hint);
    });
    reader_.setStopDialog([] { return std::make_unique<StopDialog>(); });
    // errors is looked up when the call comes, so a display put there after construction is the
    // one used.
    reader_.setShowError([this] { errors.current(); });
}

void TaskTrace::setCore(const RtosCoreFunctions* core) {
    core_ = core;
    bind();
}

const RtosCoreFunctions* TaskTrace::core() const {
    if (core_) return core_;
    // At the program's end the host frees the core before the main window's
    // children go: a window closing then must not call into it.
    return rtosLibrary().bound() && vqbApp().GetVqbDllInstance() ? &rtosLibrary().core() : nullptr;
}

void TaskTrace::bind() {
    const RtosCoreFunctions* now = core();
    // The parts are told only when the table differs from the last one, null included.
    if (now == bound_) return;
    bound_ = now;
    reader_.setCore(now);
    conditions_.setCore(now);
}

int TaskTrace::SetTaskTraceConditions() {
    bind();
    // LoadRtosInfo has to come before this: until then the address and the size are both 0.
    return conditions_.SetTaskTraceConditions(GetPidAddress(), GetPidAccessSize());
}

int TaskTrace::AreTaskTraceConditionsSet() {
    bind();
    return conditions_.AreTaskTraceConditionsSet(GetPidAddress(), GetPidAccessSize());
}

TaskTrace& taskTrace() {
    static TaskTrace trace;
    return trace;
}

}  // namespace qel::rtos
