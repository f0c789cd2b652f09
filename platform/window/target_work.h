// The target's turn as the desktop's windows hear of it: when the
// work has ended (a window that skipped a read reads then). The turn itself
// is platform/window/target_turn.h.
#pragma once

#include "platform/portable_types.h"
#include "platform/window/target_turn.h"

#include <functional>

namespace qel::win {

// Hears, for its lifetime, each end of the outermost turn. The call comes
// where the work ends, inside the code that did it, so it only posts what it
// will do.
class TargetWorkEndedListener {
public:
    explicit TargetWorkEndedListener(std::function<void()> ended) : listener_({}, std::move(ended)) {}

private:
    const TargetTurnListener listener_;
};

}  // namespace qel::win
