/*
 * Holds one static memory per dialog kind; callers get a reference and change it in place.
 */
#include "host/frame/savefiles/save_dialog_memory.h"

#include <array>

namespace qel::host {

SaveDialogMemory& saveDialogMemory(SaveDialogKind kind) {
    static std::array<SaveDialogMemory, 3> memories;
    return memories[static_cast<std::size_t>(kind)];
}

}  // namespace qel::host
