// The application's help file, the one the core names, shown in the
// desktop's viewer for it; a file that is missing or does not open is
// reported in a message box.
#pragma once

#include "platform/portable_types.h"

namespace qel::host {

QEL_EXPORT void showHelpFile();

}  // namespace qel::host
