// The settings the source-information functions read and write. They belong
// in the settings file behind the core's ENV_ functions; until those are
// wired in, the values live in the process, starting from their defaults.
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
// The program file loaded last, as the settings record it.
std::string readLastLoadFile();

}  // namespace qel::core
