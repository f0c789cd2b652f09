#include "host/frame/app/vqb_doc.h"

#include "host/frame/app/document_listeners.h"
#include "host/frame/app/run_state.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qel::host {
namespace {

std::vector<CVqbDocView*>& listeners() {
    static std::vector<CVqbDocView*> all;
    return all;
}

}  // namespace

void addDocumentListener(CVqbDocView* listener) {
    auto& all = listeners();
    if (listener && std::find(all.begin(), all.end(), listener) == all.end()) all.push_back(listener);
}

void removeDocumentListener(CVqbDocView* listener) { std::erase(listeners(), listener); }

std::vector<CVqbDocView*> documentListeners() { return listeners(); }

}  // namespace qel::host

void CVqbDoc::UpdateAllViews(CVqbDocView* sender, long hint, void* hintObject) {
    auto& cache = qel::host::runStateCache();
    const auto code = static_cast<std::int32_t>(hint);
    cache.beforeViews(code);
    for (CVqbDocView* listener : qel::host::documentListeners()) listener->OnUpdate(sender, hint, hintObject);
    CVqbCoreDoc::UpdateAllViews(sender, hint, hintObject);
    cache.afterViews(code);
}
