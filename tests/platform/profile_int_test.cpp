/*
 * Checks parseProfileInt against a table of texts, each row a test of its own that prints its text
 * when the number differs.
 */
#include "platform/settings/profile_int.h"

#include <gtest/gtest.h>

namespace qel::settings {
namespace {

struct IntCase {
    const char* text;
    std::int32_t expected;
};

class ProfileInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileInt, ParsesLikeStoredSettingsWereRead) {
    EXPECT_EQ(parseProfileInt(GetParam().text), GetParam().expected) << GetParam().text;
}

// Overflow wraps to the low 32 bits and is not clamped: 4294967295 is all ones, so -1; 4294967296
// leaves 0; 2147483648 leaves the sign bit alone, INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProfileInt,
    ::testing::Values(IntCase{"12", 12}, IntCase{" -3 ", -3}, IntCase{"+7", 7},
                      IntCase{"0x10", 16}, IntCase{"0x1f", 31}, IntCase{"-0x10", -16},
                      IntCase{"0X10", 0},  // only a lower-case prefix counts
                      IntCase{"0b101", 5}, IntCase{"0o17", 15}, IntCase{"010", 10},
                      IntCase{"12abc", 12}, IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"-", 0},
                      IntCase{"0x", 0}, IntCase{"4294967295", -1}, IntCase{"4294967296", 0},
                      IntCase{"2147483648", INT32_MIN}));

}  // namespace
}  // namespace qel::settings
