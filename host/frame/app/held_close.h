// A close of the desktop that arrives while work runs below the event loop
// that delivered it: a command, a script, a load, a macro program, an
// automation call or a start-up that lets events through while it runs.
// Carried out there, the close would destroy windows whose code is still on
// the stack. So the close is held: the running work is asked to stop, and
// the close is carried out once control is back in the application's own
// event loop with nothing of ours below it.
//
// Work that pumps events marks itself for the time it does (RAII); a nested
// event loop (a modal dialog, a menu's) counts as running work too. Both are
// used on the application's thread only.
#pragma once

#include "platform/portable_types.h"

class QObject;

namespace qel::host {

class QEL_EXPORT WorkBelowLoop {
public:
    WorkBelowLoop();
    ~WorkBelowLoop();
    WorkBelowLoop(const WorkBelowLoop&) = delete;
    WorkBelowLoop& operator=(const WorkBelowLoop&) = delete;
};

// True while any work lets events through below the application's event
// loop, or an event loop runs nested in it.
QEL_EXPORT bool workRunningBelowLoop();

// Set from the moment a close has been held until it has been carried out:
// what runs meanwhile reads it as a stop request.
QEL_EXPORT bool closeHeld();
QEL_EXPORT void setCloseHeld(bool held);

// Deletes the object from the application's own event loop once no work
// runs below it: a window closed from a pump inside a command is hidden
// there and goes when that command has returned, never under it.
QEL_EXPORT void deleteOnceWorkHasReturned(QObject* object);

}  // namespace qel::host
