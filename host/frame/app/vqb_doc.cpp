/*
 * Wraps the base broadcast: the run state cache takes the event code first, then the document
 * listeners and the views hear it, then the cache again.
 */
#include "host/frame/app/vqb_doc.h"

#include "host/frame/app/document_listeners.h"
#include "host/frame/app/run_state.h"

#include <cstdint>

void CVqbDoc::UpdateAllViews(CVqbDocView* sender, long hint, void* hintObject) {
    auto& cache = qel::host::runStateCache();
    const auto code = static_cast<std::int32_t>(hint);
    cache.beforeViews(code);
    for (CVqbDocView* listener : qel::host::documentListeners()) listener->OnUpdate(sender, hint, hintObject);
    CVqbCoreDoc::UpdateAllViews(sender, hint, hintObject);
    cache.afterViews(code);
}
