/*
 * Reads one data line and trims it, keeping the end of input (nullopt) apart from a line of
 * nothing but blanks (an empty string).
 */
#include "targetgui/command/answer_text.h"

#include "host/srcwin/scri_functions.h"

namespace qel::targetgui {

std::optional<std::string> readAnswer() {
    const char* line = SCRI_Gets();
    if (!line) return std::nullopt;
    std::string text = line;
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

}  // namespace qel::targetgui
