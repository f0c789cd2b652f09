// What a window library keeps for all its windows (a cache of the loaded
// program's names) hears each update of the document once, before any
// view, so no view reads what the update made stale.
//
// A listener is on the list while its `DocumentListening` lives. The list
// is held by every registration as well as by the program, so it outlives
// each of them: a library's cache, a static that goes at exit or when the
// library is unloaded, leaves the list whether the program's own statics
// went before it or not.
#pragma once

#include "platform/portable_types.h"

#include <memory>
#include <vector>

class CVqbDocView;

namespace qel::host {

class QEL_EXPORT DocumentListening {
public:
    // Registering a listener that is on the list already adds it once; it
    // leaves with the first of its registrations to go.
    explicit DocumentListening(CVqbDocView* listener);
    ~DocumentListening();
    DocumentListening(const DocumentListening&) = delete;
    DocumentListening& operator=(const DocumentListening&) = delete;

private:
    std::shared_ptr<std::vector<CVqbDocView*>> list_;
    CVqbDocView* listener_;
};

// The listeners in the order they were added.
std::vector<CVqbDocView*> documentListeners();

}  // namespace qel::host
