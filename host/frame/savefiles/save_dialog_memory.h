// What the Save Disasm and Upload dialogs remember from one opening to the
// next, for the whole run of the program: each dialog its own.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>

namespace qel::host {

struct SaveDialogMemory {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // 1-based; 0 is the first filter.
    int filterIndex = 0;
    std::string fileTitle;
    int mIndex = 0;
    int xIndex = 0;
    // The upload's folder.
    std::string folder;
};

enum class SaveDialogKind { Disasm, DisasmWithFlags, Upload };

QEL_EXPORT SaveDialogMemory& saveDialogMemory(SaveDialogKind kind);

}  // namespace qel::host
