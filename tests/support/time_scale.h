// How much longer the programs take in this build than in the ordinary one:
// under AddressSanitizer they run some two to four times slower, so a wait
// for an answer that is only a limit (how long before the test gives up)
// is scaled by it, and so is a promise of the program's ("within a
// second"), which the ordinary build checks as it stands.
// The test time limits of ctest scale with the same factor
// (QELVAR_TEST_TIME_SCALE, cmake/QelvarTargets.cmake).
#pragma once

#include <chrono>

namespace qel::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kTimeScale = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kTimeScale = 3;
#else
inline constexpr int kTimeScale = 1;
#endif
#else
inline constexpr int kTimeScale = 1;
#endif

// A wait that is a limit, in this build's time.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> scaled(std::chrono::duration<Rep, Period> wait) {
    return wait * kTimeScale;
}

}  // namespace qel::test
