// The toolkit's own options, which its application object takes off the
// command line when it is made. The program's words are checked before
// that, before it looks for a display: a word it does not take is named
// whether or not a window could be shown.
#pragma once

#include "platform/portable_types.h"

#include <string>
#include <vector>

namespace qel::host {

// The words without the toolkit's options and their values, as the
// toolkit would leave them ("-style Fusion", "-style=Fusion", "-reverse",
// "-platform offscreen"; one leading "-" more, as in "--platform", is the
// same option to it).
QEL_EXPORT std::vector<std::string> withoutToolkitOptions(const std::vector<std::string>& words);

}  // namespace qel::host
