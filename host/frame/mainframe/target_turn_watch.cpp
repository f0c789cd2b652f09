#include "host/frame/mainframe/target_turn_watch.h"

#include "platform/window/target_work.h"

namespace qel::host {

struct TargetTurnWatch::Listeners {
    Listeners(std::function<void()> onStart, std::function<void()> onEnd)
        : started(std::move(onStart)), ended(std::move(onEnd)) {}
    win::TargetWorkStartedListener started;
    win::TargetWorkEndedListener ended;
};

TargetTurnWatch::TargetTurnWatch(std::function<void()> started, std::function<void()> ended)
    : listeners_(std::make_unique<Listeners>(std::move(started), std::move(ended))) {}

TargetTurnWatch::~TargetTurnWatch() = default;

bool TargetTurnWatch::held() { return win::targetWorkUnderWay(); }

}  // namespace qel::host
