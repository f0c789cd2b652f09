#include "core/loaders/load_progress.h"

#include <cstdio>

#include "core/loaders/load_cancel_flag.h"
#include "core/loaders/load_error.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/target_work_gate.h"
#include "platform/window/message_pump.h"

namespace qel::core::loaders {

LoadProgress::LoadProgress(std::uint64_t total, std::string_view title, std::string_view message)
    : total_(total) {
    loadCancelFlag().clear();
    // Only a stop given while this load runs is meant for it.
    coreFrame().pump().takeCancelRequest();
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
    {
        const PumpInsideWork marked;
        win::messagePump().pumpPending();
    }
    // A stop given meanwhile (EVT_Cancel, or STOP while the load runs)
    // ends the load as its Cancel button does.
    if (coreFrame().pump().takeCancelRequest()) loadCancelFlag().set();
    if (dialog_) {
        if (dialog_->cancelled()) loadCancelFlag().set();
        dialog_->setText(text);
        dialog_->setPercent(percent);
    }
    if (loadCancelFlag().isSet()) {
        errorState().raise(static_cast<std::uint32_t>(load_errors::kCancelled));
        return false;
    }
    return true;
}

}  // namespace qel::core::loaders
