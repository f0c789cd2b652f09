// Console output and program exit of a library without a console: the text is
// shown in a message box, and the program goes on running.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel::core {

// Longest text P_printf formats, terminating zero included.
inline constexpr std::size_t kConsoleTextSize = 1024;

// Formats into at most kConsoleTextSize - 1 characters; longer output is cut.
std::string formatConsoleText(const char* format, std::va_list arguments);

// Beeps and shows the text with an OK button; returns the message box's answer.
std::int32_t showConsoleText(std::string_view text, std::string_view caption);

}  // namespace qel::core
