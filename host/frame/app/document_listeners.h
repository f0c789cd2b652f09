// What a window library keeps for all its windows (a cache of the loaded
// program's names) hears each update of the document once, before any
// view, so no view reads what the update made stale.
#pragma once

#include "platform/portable_types.h"

#include <vector>

class CVqbDocView;

namespace qel::host {

// Adding one twice adds it once.
QEL_EXPORT void addDocumentListener(CVqbDocView* listener);
QEL_EXPORT void removeDocumentListener(CVqbDocView* listener);
// The listeners in the order they were added.
std::vector<CVqbDocView*> documentListeners();

}  // namespace qel::host
