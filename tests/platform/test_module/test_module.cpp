/*
 * Two functions that depend only on their arguments: a sum, and a value multiplied by 1000 when
 * the unit is exactly "k", with a null unit leaving it unchanged.
 */
#include "tests/platform/test_module/test_module_api.h"

#include <cstring>

std::int32_t qel_test_add(std::int32_t a, std::int32_t b) { return a + b; }

namespace qeltest {
std::int32_t scaled(std::int32_t value, const char* unit) {
    return unit && std::strcmp(unit, "k") == 0 ? value * 1000 : value;
}
}  // namespace qeltest
