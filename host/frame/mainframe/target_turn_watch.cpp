/*
 * Ties two callbacks to a target turn listener that lives as long as the watch, and tells whether
 * the delivery depth is zero.
 */
#include "host/frame/mainframe/target_turn_watch.h"

#include "platform/window/target_turn.h"

namespace qel::host {

struct TargetTurnWatch::Listeners {
    Listeners(std::function<void()> onStart, std::function<void()> onEnd) : turn(std::move(onStart), std::move(onEnd)) {}
    win::TargetTurnListener turn;
};

TargetTurnWatch::TargetTurnWatch(std::function<void()> started, std::function<void()> ended)
    : listeners_(std::make_unique<Listeners>(std::move(started), std::move(ended))) {}

// Defined here because deleting Listeners needs its complete type.
TargetTurnWatch::~TargetTurnWatch() = default;

bool TargetTurnWatch::outsideEvents() { return win::deliveryDepth() == 0; }

}  // namespace qel::host
