// A register's value as the core reads it from the target.
#pragma once

#include "core/api/in1.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qel::host::test {

inline std::uint32_t targetRegister(std::int32_t number) {
    const char* name = nullptr;
    std::uint32_t value = 0;
    std::int32_t digits = 0;
    EXPECT_EQ(IN1_Get_reg(number, &name, &value, &digits), 1);
    return value;
}

}  // namespace qel::host::test
