/*
 * Stacks a tip's lines and spaces their tops evenly over the full height.
 */
#include "host/frame/controls/tip_layout.h"

#include <algorithm>

namespace qel::host {

TipLayout layoutTip(const std::vector<TipSize>& lines, TipSize extent) {
    TipLayout layout;
    for (const TipSize& line : lines) {
        layout.size.width = std::max(layout.size.width, line.width);
        layout.size.height += line.height;
    }
    layout.size.width += extent.width;
    layout.size.height += extent.height;
    const int count = int(lines.size());
    // Two lines of 16 with an extent of 5 make 37, giving tops 0 and 18; without lines nothing is
    // divided.
    for (int i = 0; i < count; ++i) layout.lineTops.push_back(i * layout.size.height / count);
    return layout;
}

}  // namespace qel::host
