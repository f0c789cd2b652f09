// The end of the main window's child windows, as closing the program ends
// them.
#pragma once

#include "platform/portable_types.h"

class QMdiArea;

namespace qel::host {

// Destroys every window of the area as closing would: each data window's
// frame saves its place first (and, while the program quits, its resume
// entry), then its views save theirs while the frame is whole, then it
// goes. The frames go in their stacking order, top-most first, as the
// window system ends a parent's children; a frame already closed
// under running work and waiting for it to return just goes. Runs while
// the libraries the windows came from are still loaded, and only with no
// code of a window below it (a close that comes under running work is held
// until that work has returned).
QEL_EXPORT void destroyChildWindows(QMdiArea* area);

}  // namespace qel::host
