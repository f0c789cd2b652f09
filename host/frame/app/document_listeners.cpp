/*
 * Keeps one list of listeners for the whole process behind a shared pointer that each registration
 * copies and erases itself through.
 */
#include "host/frame/app/document_listeners.h"

#include <algorithm>

namespace qel::host {
namespace {

const std::shared_ptr<std::vector<CVqbDocView*>>& listeners() {
    static const auto all = std::make_shared<std::vector<CVqbDocView*>>();
    return all;
}

}  // namespace

DocumentListening::DocumentListening(CVqbDocView* listener) : list_(listeners()), listener_(listener) {
    if (listener_ && std::find(list_->begin(), list_->end(), listener_) == list_->end()) list_->push_back(listener_);
}

DocumentListening::~DocumentListening() { std::erase(*list_, listener_); }

// Returns a copy, so listeners may come or go while the caller walks it.
std::vector<CVqbDocView*> documentListeners() { return *listeners(); }

}  // namespace qel::host
