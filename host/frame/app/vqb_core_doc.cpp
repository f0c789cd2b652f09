#include "host/frame/app/vqb_core_doc.h"

#include <algorithm>

void CVqbCoreDoc::AddView(CVqbDocView* view) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void CVqbCoreDoc::RemoveView(CVqbDocView* view) { std::erase(views_, view); }

void CVqbCoreDoc::UpdateAllViews(CVqbDocView* sender, long hint, void* hintObject) {
    // A view may close windows while it updates; walk a copy.
    const std::vector<CVqbDocView*> views = views_;
    for (CVqbDocView* view : views)
        if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end())
            view->OnUpdate(sender, hint, hintObject);
}
