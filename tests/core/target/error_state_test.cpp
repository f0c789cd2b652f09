/*
 * Pins the rules of the error state, one number and ten slots that each hold a number and a text.
 * The state is shared by the whole process, so each test brings it to a known start with
 * ERR_InitTable or, in the first, fills it beforehand.
 */
#include "core/api/err.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ErrorState, InitTableClearsNumberAndEverySlot) {
    ERR_SetErrID(6609);
    for (int slot = 0; slot < 10; ++slot) {
        ERR_SetErrdata(slot, 100 + slot);
        ERR_SetErrstr(slot, "x");
    }
    ERR_InitTable();
    EXPECT_EQ(ERR_GetErrID(), 0u);
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(ERR_GetErrdata(slot), 0u);
        EXPECT_STREQ(ERR_GetErrstr(slot), "");
    }
}

TEST(ErrorState, SettingTheNumberKeepsTheSlots) {
    ERR_InitTable();
    ERR_SetErrstr(3, "file.mot");
    ERR_SetErrdata(3, 42);
    ERR_SetErrID(16206);
    EXPECT_EQ(ERR_GetErrID(), 16206u);
    EXPECT_STREQ(ERR_GetErrstr(3), "file.mot");
    EXPECT_EQ(ERR_GetErrdata(3), 42u);
}

TEST(ErrorState, SlotTextsAreCutToTheSlotNeverOverrun) {
    ERR_InitTable();
    const std::string fits(511, 'a');
    ERR_SetErrstr(0, fits.c_str());
    EXPECT_EQ(std::string(ERR_GetErrstr(0)), fits);
    const std::string tooLong(2000, 'b');
    ERR_SetErrstr(9, tooLong.c_str());
    // A slot keeps 511 characters and the terminator; the rest of the 2000 is dropped, and slot 0
    // keeps its own text.
    EXPECT_EQ(std::string(ERR_GetErrstr(9)), std::string(511, 'b'));
    EXPECT_STREQ(ERR_GetErrstr(0), fits.c_str());
}

TEST(ErrorState, SlotsOutsideTheTableReadEmptyAndIgnoreWrites) {
    ERR_InitTable();
    ERR_SetErrdata(10, 5);
    ERR_SetErrstr(-1, "no");
    ERR_SetErrstr(0, nullptr);
    EXPECT_EQ(ERR_GetErrdata(10), 0u);
    EXPECT_STREQ(ERR_GetErrstr(-1), "");
    EXPECT_STREQ(ERR_GetErrstr(0), "");
}

}  // namespace
