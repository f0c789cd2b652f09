// The source names of the loaded program's compilation units, which the
// time-stamp check compares with the program file.
#pragma once

#include <string>
#include <vector>

namespace qel::core {

std::vector<std::string> programSourceNames();

}  // namespace qel::core
