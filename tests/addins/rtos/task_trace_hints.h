// A document with one view that counts the task trace's hints (1206).
#pragma once

#include "addins/rtos/tasktrace/task_trace_events.h"
#include "host/frame/app/vqb_doc.h"

namespace qel::rtos::test {

struct HintCounter final : CVqbDocView {
    HintCounter() { document.AddView(this); }
    ~HintCounter() override { document.RemoveView(this); }
    void OnUpdate(CVqbDocView*, long hint, void*) override {
        if (hint == kTaskTraceHint) ++count;
    }
    // The data's way to the document's views.
    TaskTraceData::Notify notify() {
        return [this](CVqbDocView* sender, long hint) { document.UpdateAllViews(sender, hint); };
    }
    CVqbDoc document;
    int count = 0;
};

}  // namespace qel::rtos::test
