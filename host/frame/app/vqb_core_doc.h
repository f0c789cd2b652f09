// The document base every window is a view of: the list of views and the
// plain broadcast of an update to them.
#pragma once

#include "platform/portable_types.h"

#include <vector>

// A window that hears the document's updates.
class QEL_EXPORT CVqbDocView {
public:
    virtual ~CVqbDocView() = default;
    // Run once the view is in its frame, before the frame is first shown.
    virtual void OnInitialUpdate() {}
    virtual void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) = 0;
};

class QEL_EXPORT CVqbCoreDoc {
public:
    CVqbCoreDoc() = default;
    CVqbCoreDoc(const CVqbCoreDoc&) = delete;
    CVqbCoreDoc& operator=(const CVqbCoreDoc&) = delete;
    virtual ~CVqbCoreDoc() = default;

    void AddView(CVqbDocView* view);
    // The document outlives its last view: a window opened later joins it.
    void RemoveView(CVqbDocView* view);
    const std::vector<CVqbDocView*>& Views() const { return views_; }

    // Gives the code to every view but the sender, and nothing else.
    void UpdateAllViews(CVqbDocView* sender, long hint = 0, void* hintObject = nullptr);

    // Whether closing the last view would delete the document; the
    // application keeps it off until its shut-down.
    bool AutoDelete() const { return autoDelete_; }
    void SetAutoDelete(bool on) { autoDelete_ = on; }

private:
    std::vector<CVqbDocView*> views_;
    bool autoDelete_ = true;
};
