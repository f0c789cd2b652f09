// The settings the source-information functions read and write, kept in the
// settings file behind the core's ENV_ functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel::core {

inline constexpr std::string_view kCheckUpdateSection = "OTHER";
inline constexpr std::string_view kCheckUpdateKey = "CheckUpdateTargetProgram";
inline constexpr std::int32_t kCheckUpdateDefault = 1;

// OTHER/CheckUpdateTargetProgram as an integer; 0 switches the time-stamp check off.
std::int32_t readCheckUpdateTargetProgram();
void writeCheckUpdateTargetProgram(std::string_view value);
// The program file loaded last.
std::string readLastLoadFile();

}  // namespace qel::core
