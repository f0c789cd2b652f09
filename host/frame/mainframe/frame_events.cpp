#include "host/frame/mainframe/frame_events.h"

namespace qel::host {

namespace {
template <typename F, typename... Args>
void call(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}
}  // namespace

long FrameEvents::onTargetEvent(long code) {
    if (code == kExecutionStartedEvent) {
        call(port_.startRunTimer);
        call(port_.acceptDrops, false);
    } else if (code == kExecutionStoppedEvent) {
        call(port_.stopRunTimer);
        // A stop the poll did not find itself (the Stop command, a step
        // loop's end) would otherwise leave the run text standing with no
        // poll left to change it.
        call(port_.runStopped);
        call(port_.acceptDrops, true);
        if (port_.measure) {
            if (const auto time = port_.measure()) call(port_.showMeasure, time->c_str());
        }
        const auto reason = port_.breakReason ? port_.breakReason() : std::nullopt;
        call(port_.showBreak, reason ? reason->c_str() : nullptr);
    } else if (code == kBeforeGoEvent) {
        // The cause of the last stop no longer holds; the pane only says a
        // break cause will come.
        const auto reason = port_.breakReason ? port_.breakReason() : std::nullopt;
        call(port_.showBreak, reason ? "BREAK: ---" : nullptr);
    }
    // Windows update their command states only once the program runs:
    // during start-up most of them do not exist yet.
    if (!(port_.starting && port_.starting())) call(port_.commandUpdate);
    call(port_.updateViews, code);
    call(port_.commandLanguage, code);
    return 1;
}

}  // namespace qel::host
