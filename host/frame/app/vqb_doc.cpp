#include "host/frame/app/vqb_doc.h"

#include "host/frame/app/run_state.h"

#include <algorithm>

void CVqbDoc::AddView(CVqbDocView* view) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void CVqbDoc::RemoveView(CVqbDocView* view) { std::erase(views_, view); }

void CVqbDoc::UpdateAllViews(CVqbDocView* sender, long hint, void* hintObject) {
    auto& cache = qel::host::runStateCache();
    const auto code = static_cast<std::int32_t>(hint);
    cache.beforeViews(code);
    // A view may close windows while it updates; walk a copy.
    const std::vector<CVqbDocView*> views = views_;
    for (CVqbDocView* view : views)
        if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end())
            view->OnUpdate(sender, hint, hintObject);
    cache.afterViews(code);
}
