#include "host/frame/app/held_close.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace qel::host {
namespace {

int workBelowLoopDepth = 0;
bool desktopCloseHeld = false;

}  // namespace

WorkBelowLoop::WorkBelowLoop() { ++workBelowLoopDepth; }
WorkBelowLoop::~WorkBelowLoop() { --workBelowLoopDepth; }

bool workRunningBelowLoop() {
    // The application's own loop is level 1; a test or a start-up without
    // one has level 0 and nothing below it unless marked.
    return workBelowLoopDepth > 0 || QThread::currentThread()->loopLevel() > 1;
}

bool closeHeld() { return desktopCloseHeld; }
void setCloseHeld(bool held) { desktopCloseHeld = held; }

void deleteOnceWorkHasReturned(QObject* object) {
    using namespace std::chrono_literals;
    // The timer belongs to the object: if something else deletes it first
    // (the desktop's own close), nothing is left to fire.
    QTimer::singleShot(20ms, object, [object] {
        if (workRunningBelowLoop()) deleteOnceWorkHasReturned(object);
        else object->deleteLater();
    });
}

}  // namespace qel::host
