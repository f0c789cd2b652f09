// The engine's service numbers (INT n) and the message codes a window's
// program receives, as the test programs call and read them.
#pragma once

#include <cstdint>

namespace qel::test::macro {

inline constexpr std::uint32_t kGoBreak = 1, kWaitStop = 10, kGetPc = 13, kSetPc = 14, kRead = 15, kWrite = 16,
                               kSetBreak = 22, kResetAllBreaks = 25, kPrintWatch = 77, kExit = 89;
inline constexpr std::uint32_t kPrintf = 90, kSprintf = 91, kFprintf = 92, kGetShared = 94, kSetShared = 95;
inline constexpr std::uint32_t kOpen = 80, kClose = 81, kGetChar = 83, kGetLine = 85, kPutString = 86,
                               kTell = 88;

inline constexpr std::uint32_t kCreate = 2, kDraw = 4, kKeyDown = 7, kKeyUp = 8,
                               kMouseMove = 12, kTimer = 17;

}  // namespace qel::test::macro
