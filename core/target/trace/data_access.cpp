/*
 * Formats a decoded access as a line of fixed width, the masks limiting how many digits each
 * number can take.
 */
#include "core/target/trace/data_access.h"

#include <cstdio>

namespace qel::core::trace {

std::string accessLine(const DataAccess& access) {
    // Any direction other than 1 or 2 prints as a dash.
    const char* direction = access.direction == 1 ? "R" : access.direction == 2 ? "W" : "-";
    char line[48];
    if (access.size == 2)
        std::snprintf(line, sizeof line, "(%06X %04X %s )", unsigned(access.address & 0xFFFFFF),
                      unsigned(access.data & 0xFFFF), direction);
    else
        std::snprintf(line, sizeof line, "(%06X   %02X %s )", unsigned(access.address & 0xFFFFFF),
                      unsigned(access.data & 0xFF), direction);
    return line;
}

}  // namespace qel::core::trace
