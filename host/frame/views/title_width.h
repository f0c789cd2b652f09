// How wide an MDI child must be for its whole title to show beside the
// title bar's buttons, in its style and its title font.
#pragma once

#include "platform/portable_types.h"

class QMdiSubWindow;

namespace qel::host {

QEL_EXPORT int titleFitWidth(const QMdiSubWindow& frame);

}  // namespace qel::host
