#include "host/frame/app/document_listeners.h"

#include <algorithm>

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
