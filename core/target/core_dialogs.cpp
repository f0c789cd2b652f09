/*
 * Runs the single progress dialog and the firmware download dialog built on it. Redrawing pumps
 * window messages, which lets a Cancel press arrive and be passed to the callback, but also lets
 * handlers run that close or replace the dialog. State is therefore checked again after each pump.
 * Firmware progress is worked out from the read position in the file and shown through the same
 * redraw.
 */
#include "core/target/core_dialogs.h"

#include "core/target/core_frame.h"
#include "core/target/progress_text.h"
#include "platform/window/message_pump.h"

#include <algorithm>

namespace qel::core {

WindowHandle CoreDialogs::createGeneric(WindowHandle owner, std::string_view title,
                                        std::string_view message, int maxTextLength,
                                        DialogCancelCallback onCancel) {
    auto generic = std::make_unique<Generic>();
    generic->owner = owner;
    generic->onCancel = onCancel;
    generic->maxTextLength = std::clamp(maxTextLength, 0, kMaxTextLength);
    generic->dialog = ui::uiServices().openProgress(title, message, onCancel != nullptr);
    // A dialog that fails to open leaves the previous one in place, because the member is replaced
    // only after this test.
    if (!generic->dialog) return nullptr;
    generic_ = std::move(generic);
    // The handle is the address of the state object, not a real window; it is good for comparing
    // in destroyGeneric.
    return generic_.get();
}

void CoreDialogs::pumpAndWatchCancel() {
    win::messagePump().pumpPending();
    // The pump may have run a handler that closed the dialog.
    if (!generic_ || generic_->cancelReported || !generic_->onCancel) return;
    if (generic_->dialog->cancelled()) {
        // Marked before the callback runs, so a callback that pumps messages again cannot report
        // the same press twice. Nothing is touched after the call, since it may close the dialog.
        generic_->cancelReported = true;
        generic_->onCancel();
    }
}

void CoreDialogs::redraw(std::string_view text, bool pump) {
    if (pump) pumpAndWatchCancel();
    if (!generic_) return;
    const std::string cut(text.substr(0, std::size_t(generic_->maxTextLength)));
    // An unchanged text skips the dialog update; the first redraw always passes because no text is
    // stored yet.
    if (generic_->lastText != cut) {
        generic_->lastText = cut;
        const ProgressDisplay shown = interpretProgressText(cut);
        // A text without a percentage leaves the bar where it was.
        if (shown.percent) generic_->dialog->setPercent(*shown.percent);
        generic_->dialog->setText(shown.text);
    }
    if (pump) pumpAndWatchCancel();
}

int CoreDialogs::destroyGeneric(WindowHandle dialog) {
    // A handle from a dialog since replaced or closed normally no longer matches and closes
    // nothing.
    if (!generic_ || dialog != generic_.get()) return 0;
    generic_.reset();
    return 1;
}

WindowHandle CoreDialogs::createMonitorDialog(WindowHandle owner) {
    // Asked with the firmware download already holding the target's turn.
    const ui::Answer answer = ui::uiServices().messageBox("We should download new firmware.", "Warning",
                                                          ui::Buttons::OkCancel, ui::Icon::Warning);
    if (answer != ui::Answer::Ok) return nullptr;
    return createGeneric(owner, "Monitor Downloading", "Now downloading new Monitor firmware.",
                         kMonitorTextLength, nullptr);
}

void CoreDialogs::monitorRedraw(std::FILE* file) {
    if (!file) {
        monitorFile_ = nullptr;
        return;
    }
    const long position = std::ftell(file);
    // The size is measured once per file, recognised by its pointer. Seeking to the end moves the
    // reader's position, so it is put back afterwards.
    if (file != monitorFile_) {
        monitorFile_ = file;
        monitorFileSize_ = 0;
        if (position >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
            monitorFileSize_ = std::max(std::ftell(file), 0L);
            std::fseek(file, position, SEEK_SET);
        }
    }
    // An empty file (or one that cannot be measured) is finished from the start.
    const long percent = monitorFileSize_ > 0
                             ? std::clamp(std::max(position, 0L) * 100 / monitorFileSize_, 0L, 100L)
                             : 100;
    if (monitorPercent_ == percent) {
        redraw("", false);
        return;
    }
    monitorPercent_ = percent;
    redraw(std::to_string(percent) + " %");
}

void dialogCancelCallback() { coreFrame().dialogs().requestCancel(); }

}  // namespace qel::core
