#include "host/frame/mainframe/commands_follow_work.h"

#include "host/frame/app/held_close.h"

#include <QThread>

#include <chrono>

namespace qel::host {

namespace {

// Often enough that the commands come back without a pause a person
// notices; rarely enough that the pumps of long work do not spin on it.
constexpr auto kLookAgain = std::chrono::milliseconds(50);

int holdingWindows = 0;

}  // namespace

CommandsFollowWork::CommandsFollowWork(QObject* owner, std::function<void()> grey, std::function<void()> settled)
    : grey_(std::move(grey)), settled_(std::move(settled)),
      watch_([this] { started(); }, [this] { ended(); }) {
    settle_.setSingleShot(true);
    settle_.setInterval(kLookAgain);
    QObject::connect(&settle_, &QTimer::timeout, owner, [this] { lookAgain(); });
}

CommandsFollowWork::~CommandsFollowWork() {
    if (holding_) --holdingWindows;
}

bool CommandsFollowWork::workHolds() { return holdingWindows > 0; }

void CommandsFollowWork::started() {
    if (holding_) return;
    holding_ = true;
    ++holdingWindows;
    startedBelowLoop_ = workRunningBelowLoop();
    loopLevelAtStart_ = QThread::currentThread()->loopLevel();
    grey_();
}

void CommandsFollowWork::ended() {
    // Heard inside the code that did the work: looked at from the event
    // loop, where what called that code has returned.
    if (holding_ && !settle_.isActive()) settle_.start();
}

void CommandsFollowWork::lookAgain() {
    if (!holding_) return;
    const bool returned = !workRunningBelowLoop() ||
                          (startedBelowLoop_ && QThread::currentThread()->loopLevel() <= loopLevelAtStart_);
    if (TargetTurnWatch::held() || !returned) {
        settle_.start();
        return;
    }
    holding_ = false;
    --holdingWindows;
    settled_();
}

}  // namespace qel::host
