// The size of a tip and where its lines go: as wide as the widest line and
// as high as all lines together, each plus the extent; line i at
// i x height / number of lines.
#pragma once

#include <vector>

namespace qel::host {

struct TipSize {
    int width = 0;
    int height = 0;
};

struct TipLayout {
    TipSize size;
    std::vector<int> lineTops;
};

TipLayout layoutTip(const std::vector<TipSize>& lines, TipSize extent);

}  // namespace qel::host
