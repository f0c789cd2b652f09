// The target GUI's settings store over one settings file of the fuzz
// target's own, for readers that take their values from it without the
// desktop program around them. The program's own store reads the same file
// functions of the platform.
#pragma once

#include <string>

namespace qel::fuzz {

void useSettingsFile(const std::string& file);

}  // namespace qel::fuzz
