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

#include <functional>

class QObject;

namespace qel::host {

class QEL_EXPORT WorkBelowLoop {
public:
    WorkBelowLoop();
    // The last one to end lets what waits for the work run (one posted
    // event).
    ~WorkBelowLoop();
    WorkBelowLoop(const WorkBelowLoop&) = delete;
    WorkBelowLoop& operator=(const WorkBelowLoop&) = delete;
};

// True while any work lets events through below the application's event
// loop, or an event loop runs nested in it.
QEL_EXPORT bool workRunningBelowLoop();
// How many pieces of work let events through below the loop now (their
// WorkBelowLoop marks). A dialog's or a menu's own loop is not counted: it
// waits for the person, and nothing runs in it that did not start there.
QEL_EXPORT int workPumpingBelowLoop();

// Where the desktop's close stands. Asking: its questions show (the exit
// question, a changed source's); the person may still say no. Held: the
// close has been asked (and confirmed) while work ran below; that work is
// being asked to stop.
// CarryingOut: the close's own work (the exit event and its handlers, the
// saves, the windows' end) runs, held before or not; nothing is asked to
// stop, and what it shows waits for the person like anything else.
// Closed: carried out; the application's loop is ending, until the main
// window goes.
enum class DesktopClose { None, Asking, Held, CarryingOut, Closed };
QEL_EXPORT DesktopClose desktopClose();
// Only the main window moves it. Entering Held ends the modal dialogs open
// below the close and, until it is left, each one that shows, with the
// answer the person's Escape gives.
QEL_EXPORT void setDesktopClose(DesktopClose stage);
// Until the close is back to none (the program ends), every modal dialog,
// open or to come, a failure's box too, ends with the answer Escape gives:
// the session is ending and nobody is there to answer.
QEL_EXPORT void closeAsksNobody();

// The close's questions show for as long as it lives (Asking), unless the
// close moved on meanwhile; then back to no close.
class QEL_EXPORT CloseAsking {
public:
    CloseAsking();
    ~CloseAsking();
    CloseAsking(const CloseAsking&) = delete;
    CloseAsking& operator=(const CloseAsking&) = delete;
};

// Held: what runs reads it as a stop request.
QEL_EXPORT bool closeHeld();
// A close is asked or has been confirmed: nothing new is to begin, so that
// nothing can hold a quit the person confirms (what waits begins once the
// person has answered no).
QEL_EXPORT bool closeUnderWay();
// A close has been confirmed (held, being carried out or done): the desktop
// is about to end, and nothing new is to begin.
QEL_EXPORT bool desktopQuitting();
// The close under way (held or carried out) was held: a program stopped
// meanwhile was stopped by the close, not by the person.
QEL_EXPORT bool closeWasHeld();

// Runs `job` from the application's own event loop once no work runs below
// it: from one posted event when the last WorkBelowLoop has ended and no
// event loop runs nested (at once, when none runs now). Jobs run in the
// order they came; one whose context has gone is dropped.
QEL_EXPORT void whenWorkHasReturned(QObject* context, std::function<void()> job);

// Deletes the object once no work runs below the loop: a window closed from
// a pump inside a command is hidden there and goes when that command has
// returned, never under it.
QEL_EXPORT void deleteOnceWorkHasReturned(QObject* object);

}  // namespace qel::host
