#include "core/loaders/upload_progress.h"

#include <cstdio>

#include "core/loaders/load_cancel_flag.h"
#include "core/loaders/upload_file.h"
#include "core/target/error_state.h"
#include "platform/window/message_pump.h"

namespace qel::core::loaders {

UploadProgress::UploadProgress(std::string_view title) {
    loadCancelFlag().openBox();
    dialog_ = ui::uiServices().openProgress(title, "Wait...", true);
}

void UploadProgress::show(int percent) {
    char text[32];
    std::snprintf(text, sizeof text, "           %d %%", percent);
    win::messagePump().pumpPending();
    if (dialog_) {
        dialog_->setText(text);
        dialog_->setPercent(percent);
    }
}

bool UploadProgress::cancelled() {
    // A STOP given while the upload holds the target's turn is its Cancel.
    if (dialog_ && dialog_->cancelled()) loadCancelFlag().set(CancelCause::Cancel);
    return loadCancelFlag().take();
}

bool UploadProgress::byStop() { return loadCancelFlag().byStop(); }

bool UploadProgress::endStopped(UploadFile& file) {
    file.close();
    // Set after the close, whose own error would hide why the upload ended.
    errorState().raise(loadCancelFlag().loadError(false));
    return false;
}

}  // namespace qel::core::loaders
