#include "core/loaders/upload_progress.h"

#include <cstdio>

#include "core/loaders/load_cancel_flag.h"
#include "core/target/core_frame.h"
#include "core/target/target_work_gate.h"
#include "platform/window/message_pump.h"

namespace qel::core::loaders {

UploadProgress::UploadProgress(std::string_view title) {
    loadCancelFlag().clear();
    // Only a stop given while this upload runs is meant for it.
    coreFrame().pump().takeCancelRequest();
    dialog_ = ui::uiServices().openProgress(title, "Wait...", true);
}

void UploadProgress::show(int percent) {
    char text[32];
    std::snprintf(text, sizeof text, "           %d %%", percent);
    {
        const PumpInsideWork marked;
        win::messagePump().pumpPending();
    }
    if (dialog_) {
        dialog_->setText(text);
        dialog_->setPercent(percent);
    }
}

bool UploadProgress::cancelled() {
    if (coreFrame().pump().takeCancelRequest()) loadCancelFlag().set();
    if (dialog_ && dialog_->cancelled()) loadCancelFlag().set();
    return loadCancelFlag().isSet();
}

}  // namespace qel::core::loaders
