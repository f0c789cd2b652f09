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

    // A view that is already whole joins: it hears every update from now on.
    void AddView(CVqbDocView* view);
    // A view base joins while its constructor runs, so that the window is
    // counted and numbered from the start. The rest of the view (its model,
    // its settings) does not exist yet, so it hears nothing until whoever
    // made it says it is whole with `ViewBuilt`: the window template right
    // after making it, else the view base's initial update.
    void AddViewBeingBuilt(CVqbDocView* view);
    void ViewBuilt(CVqbDocView* view);
    bool IsViewBuilt(const CVqbDocView* view) const;
    // The document outlives its last view: a window opened later joins it.
    void RemoveView(CVqbDocView* view);
    const std::vector<CVqbDocView*>& Views() const { return views_; }

    // Gives the code to every whole view but the sender, and nothing else.
    void UpdateAllViews(CVqbDocView* sender, long hint = 0, void* hintObject = nullptr);

    // Whether closing the last view would delete the document; the
    // application keeps it off until its shut-down.
    bool AutoDelete() const { return autoDelete_; }
    void SetAutoDelete(bool on) { autoDelete_ = on; }

private:
    std::vector<CVqbDocView*> views_;
    // The views of `views_` whose constructors have not yet returned.
    std::vector<CVqbDocView*> building_;
    bool autoDelete_ = true;
};
