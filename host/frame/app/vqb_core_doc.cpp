/*
 * Keeps the document's views and passes updates on to them. A view being built stands in both
 * views_ and building_, and gets no update until ViewBuilt takes it out of building_.
 */
#include "host/frame/app/vqb_core_doc.h"

#include <algorithm>

void CVqbCoreDoc::AddView(CVqbDocView* view) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void CVqbCoreDoc::AddViewBeingBuilt(CVqbDocView* view) {
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
    views_.push_back(view);
    building_.push_back(view);
}

void CVqbCoreDoc::ViewBuilt(CVqbDocView* view) { std::erase(building_, view); }

bool CVqbCoreDoc::IsViewBuilt(const CVqbDocView* view) const {
    return std::find(views_.begin(), views_.end(), view) != views_.end() &&
           std::find(building_.begin(), building_.end(), view) == building_.end();
}

void CVqbCoreDoc::RemoveView(CVqbDocView* view) {
    std::erase(views_, view);
    std::erase(building_, view);
}

void CVqbCoreDoc::UpdateAllViews(CVqbDocView* sender, long hint, void* hintObject) {
    // A view may close windows while it updates; walk a copy.
    const std::vector<CVqbDocView*> views = views_;
    // IsViewBuilt is asked again before each call and only compares addresses, so a view removed
    // by an earlier OnUpdate is skipped without being touched.
    for (CVqbDocView* view : views)
        if (view != sender && IsViewBuilt(view)) view->OnUpdate(sender, hint, hintObject);
}
