/*
 * Maps a scroll code to a signed row count without clamping it, so the caller has to keep the top
 * row in range itself.
 */
#include "addins/rtos/views/row_scroll.h"

namespace qel::rtos {

std::optional<int> rowScrollAmount(int code, int page, int rowCount, int top, int thumb) {
    switch (code) {
        case 0: return 1;
        case 1: return -1;
        case 2: return page;
        case 3: return -page;
        case 4: return top - thumb;
        case 5: return rowCount;
        case 6: return -rowCount;
        default: return std::nullopt;
    }
}

}  // namespace qel::rtos
