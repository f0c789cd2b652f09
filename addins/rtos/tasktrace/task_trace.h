// The one task trace of the process that the task trace and task analysis
// windows share: the decoded data, its reader and the trace conditions,
// all on one table of core functions (the library's unless replaced).
#pragma once

#include "addins/rtos/tasktrace/task_trace_conditions.h"
#include "addins/rtos/tasktrace/task_trace_events.h"
#include "addins/rtos/tasktrace/task_trace_reading.h"
#include "host/frame/dialogs/dialog_errors.h"

namespace qel::rtos {

class TaskTrace {
public:
    TaskTrace();
    TaskTrace(const TaskTrace&) = delete;
    TaskTrace& operator=(const TaskTrace&) = delete;

    // The core the trace is read through; the bound library's by default,
    // none once the host has freed the core library. Tests put a table
    // with a trace of their own here.
    void setCore(const RtosCoreFunctions* core);
    const RtosCoreFunctions* core() const;

    TaskTraceData& data() { return data_; }
    TaskTraceReader& reader() {
        bind();
        return reader_;
    }
    TaskTraceConditions& conditions() {
        bind();
        return conditions_;
    }

    // The conditions for the loaded RTOS information's variable.
    int SetTaskTraceConditions();
    int AreTaskTraceConditionsSet();
    void ResetTaskTrace(CVqbDocView* sender) { reader().ResetTaskTrace(sender); }

    // How the windows show an error: the core's current one (a failed read,
    // an address that does not evaluate) or a numbered one (20600); the
    // host's error display unless replaced.
    qel::host::DialogErrors errors = qel::host::standardDialogErrors();

private:
    void bind();

    const RtosCoreFunctions* core_ = nullptr;
    const RtosCoreFunctions* bound_ = nullptr;
    TaskTraceData data_;
    TaskTraceReader reader_{data_};
    TaskTraceConditions conditions_;
};

// Its views hear of every change through the application's document.
TaskTrace& taskTrace();

}  // namespace qel::rtos
