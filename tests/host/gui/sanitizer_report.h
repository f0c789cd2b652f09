// What a sanitizer prints when it finds a fault in a program the checks
// start. AddressSanitizer handles a fatal signal itself, prints its report
// and ends the program with status 1, and UndefinedBehaviorSanitizer may
// report and let the program go on to status 0; either way the report is
// the failure, whatever the status says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel::host::test {

// The first report in a program's output, in one line: "AddressSanitizer:
// FPE on unknown address 0x000000000000", "runtime error: division by zero
// (x.cpp:12:5)"; nothing when the output holds none.
std::optional<std::string> sanitizerReport(std::string_view output);

// Whether this program, and the programs built with it, run under
// AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif

}  // namespace qel::host::test
