// What the module tests' little library exports: one plain C entry point and
// one that keeps its C++ name, with its symbol kept beside the declaration.
#pragma once

#include "platform/module/cpp_entry_point.h"
#include "platform/portable_types.h"

#include <cstdint>

extern "C" QEL_EXPORT std::int32_t qel_test_add(std::int32_t a, std::int32_t b);

namespace qeltest {
QEL_EXPORT std::int32_t scaled(std::int32_t value, const char* unit);
}
inline constexpr qel::module::CppEntryPoint kQeltestScaled{"qeltest::scaled(int, char const*)",
                                                           "_ZN7qeltest6scaledEiPKc"};
