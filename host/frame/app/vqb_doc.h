// The one document every window of the debugger is a view of. It holds no
// data (the target and its program live in the core library); it is the
// channel by which target events reach every window, recording the run state
// an event implies on the way.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <vector>

struct QMetaObject;

// A window that hears the document's updates.
class QEL_EXPORT CVqbDocView {
public:
    virtual ~CVqbDocView() = default;
    // Run once the view is in its frame, before the frame is first shown.
    virtual void OnInitialUpdate() {}
    virtual void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) = 0;
};

class QEL_EXPORT CVqbDoc {
public:
    // The document class as window templates name it
    // (`&CVqbDoc::staticMetaObject`), as frame and view classes are named by
    // their meta-objects.
    static const QMetaObject& staticMetaObject;

    CVqbDoc() = default;
    CVqbDoc(const CVqbDoc&) = delete;
    CVqbDoc& operator=(const CVqbDoc&) = delete;

    void AddView(CVqbDocView* view);
    // The document outlives its last view: a window opened later joins it.
    void RemoveView(CVqbDocView* view);
    const std::vector<CVqbDocView*>& Views() const { return views_; }

    // Records the run state the event code implies, in the order the views
    // must see it, and gives the code to every view but the sender.
    void UpdateAllViews(CVqbDocView* sender, long hint = 0, void* hintObject = nullptr);

    // Whether closing the last view would delete the document; the
    // application keeps it off until its shut-down.
    bool AutoDelete() const { return autoDelete_; }
    void SetAutoDelete(bool on) { autoDelete_ = on; }

private:
    std::vector<CVqbDocView*> views_;
    bool autoDelete_ = true;
};
