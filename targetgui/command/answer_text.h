// A data line typed in answer to a command's prompt.
#pragma once

#include <optional>
#include <string>

namespace qel::targetgui {

// The next data line (SCRI_Gets) without blanks, tabs and line feeds at
// either end; empty when there is none; nullopt when the input has ended,
// which ends the asking command as a cancel would.
std::optional<std::string> readAnswer();

}  // namespace qel::targetgui
