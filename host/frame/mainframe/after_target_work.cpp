#include "host/frame/mainframe/after_target_work.h"

#include "host/frame/app/held_close.h"
#include "platform/window/target_turn.h"

#include <QTimer>

#include <chrono>

namespace qel::host {

namespace {
// Often enough that the request follows the work's end without a pause a
// person notices; rarely enough that the pumps of long work do not spin.
constexpr auto kLookAgain = std::chrono::milliseconds(50);
}  // namespace

void afterTargetWork(QObject* owner, std::function<void()> call) {
    // Work that pumps between its exchanges (a listing between its reads)
    // is under way too: what is asked for waits until all of it returned.
    if (!win::targetTurnHeld() && !workRunningBelowLoop()) {
        call();
        return;
    }
    QTimer::singleShot(kLookAgain, owner,
                       [owner, call = std::move(call)]() mutable { afterTargetWork(owner, std::move(call)); });
}

}  // namespace qel::host
