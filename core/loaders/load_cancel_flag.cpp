/*
 * Holds the cancel state that the phases of a load share: take() feeds it from the window layer,
 * and a scope clears and claims it, then clears and releases it.
 */
#include "core/loaders/load_cancel_flag.h"

#include "core/loaders/load_error.h"
#include "platform/window/target_turn.h"

namespace qel::core::loaders {

bool LoadCancelFlag::take() {
    // tookAStop() is asked only after takeStop() has succeeded, to tell which cause to record.
    if (win::takeStop()) set(win::tookAStop() ? CancelCause::Stop : CancelCause::Cancel);
    return isSet();
}

std::uint32_t LoadCancelFlag::loadError(bool downloading) const {
    if (byStop() || downloading) return static_cast<std::uint32_t>(load_errors::kStopped);
    return static_cast<std::uint32_t>(load_errors::kCancelled);
}

LoadCancelFlag& loadCancelFlag() {
    static LoadCancelFlag flag;
    return flag;
}

LoadCancelScope::LoadCancelScope() {
    loadCancelFlag().cause_ = CancelCause::None;
    loadCancelFlag().owned_ = true;
}

LoadCancelScope::~LoadCancelScope() {
    loadCancelFlag().cause_ = CancelCause::None;
    loadCancelFlag().owned_ = false;
}

}  // namespace qel::core::loaders
