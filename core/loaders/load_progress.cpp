#include "core/loaders/load_progress.h"

#include <cstdio>

#include "core/loaders/load_cancel_flag.h"
#include "core/loaders/load_error.h"
#include "core/target/error_state.h"
#include "platform/window/message_pump.h"

namespace qel::core::loaders {

LoadProgress::LoadProgress(std::uint64_t total, std::string_view title, std::string_view message)
    : total_(total) {
    loadCancelFlag().openBox();
    dialog_ = ui::uiServices().openProgress(title, message, true);
}

LoadProgress::~LoadProgress() = default;

int LoadProgress::percentOf(std::uint64_t position, std::uint64_t total) {
    if (total == 0 || position >= total) return 100;
    return static_cast<int>(static_cast<double>(position) * 100.0 / static_cast<double>(total));
}

bool LoadProgress::Update(std::uint64_t position) {
    const int percent = percentOf(position, total_);
    char text[32];
    std::snprintf(text, sizeof text, "            %d %%", percent);
    win::messagePump().pumpPending();
    LoadCancelFlag& cancel = loadCancelFlag();
    if (dialog_) {
        if (dialog_->cancelled()) cancel.set(CancelCause::Cancel);
        dialog_->setText(text);
        dialog_->setPercent(percent);
    }
    // A STOP given while the load holds the target's turn, in any of the
    // pumps above (the box's own too), is the load's, and stays so for the
    // rest of it.
    if (cancel.take()) {
        errorState().raise(cancel.loadError(false));
        return false;
    }
    return true;
}

}  // namespace qel::core::loaders
