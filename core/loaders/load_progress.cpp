#include "core/loaders/load_progress.h"

#include <cstdio>

#include "core/loaders/load_cancel_flag.h"
#include "core/loaders/load_error.h"
#include "core/target/error_state.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

namespace qel::core::loaders {

LoadProgress::LoadProgress(std::uint64_t total, std::string_view title, std::string_view message)
    : total_(total) {
    loadCancelFlag().clear();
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
    if (dialog_) {
        if (dialog_->cancelled()) loadCancelFlag().set();
        dialog_->setText(text);
        dialog_->setPercent(percent);
    }
    // A STOP given while the load holds the target's turn, in any of the
    // pumps above (the box's own too), is the load's: it ends as on Cancel.
    if (win::takeStop()) loadCancelFlag().set();
    if (loadCancelFlag().isSet()) {
        errorState().raise(static_cast<std::uint32_t>(load_errors::kCancelled));
        return false;
    }
    return true;
}

}  // namespace qel::core::loaders
