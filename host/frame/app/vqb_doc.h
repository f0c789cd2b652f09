// The one document every window of the debugger is a view of. It holds no
// data (the target and its program live in the core library); it is the
// channel by which target events reach every window, recording the run state
// an event implies on the way.
#pragma once

#include "host/frame/app/vqb_core_doc.h"
#include "platform/portable_types.h"

struct QMetaObject;

class QEL_EXPORT CVqbDoc : public CVqbCoreDoc {
public:
    // The document class as window templates name it
    // (`&CVqbDoc::staticMetaObject`), as frame and view classes are named by
    // their meta-objects.
    static const QMetaObject& staticMetaObject;

    CVqbDoc() = default;

    // Records the run state the event code implies, in the order the views
    // must see it, around the base's broadcast.
    void UpdateAllViews(CVqbDocView* sender, long hint = 0, void* hintObject = nullptr);
};
