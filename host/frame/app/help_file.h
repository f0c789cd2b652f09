// The application's help file, the one the core names, shown in the
// desktop's viewer for it at a topic; a file that is missing or does not
// open is reported in a message box. The desktop's user-interface services
// answer every help request with it.
#pragma once

#include "platform/portable_types.h"
#include "platform/ui/ui_services.h"

#include <functional>

class QUrl;

namespace qel::host {

// The help context becomes the address's fragment ("#1540"); the contents
// (ui::kHelpContents) open the file at its start. `open` opens the address;
// the desktop's handler when empty.
QEL_EXPORT void showHelpFile(int context = ui::kHelpContents,
                             const std::function<bool(const QUrl&)>& open = {});

}  // namespace qel::host
