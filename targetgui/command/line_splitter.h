// Splits one command line in place into its command word and arguments.
#pragma once

#include "targetgui/command/arguments.h"

#include <functional>
#include <string_view>

namespace qel::targetgui {

// Tells whether a (lower-cased) command word takes the whole rest of its line
// as one argument, as an expression with commas needs.
using WholeRestTest = std::function<bool(std::string_view word)>;

// Fills args from the line, writing NULs into it. The command word is lower
// case; arguments are split at commas outside double quotes (the quotes stay
// in the text) and trimmed of blanks and tabs, an empty one held as null.
// False for a syntax error: an odd number of double quotes, a comma in the
// command word, an empty last argument, or more than kMaxArguments arguments.
bool splitLine(char* line, Arguments& args, const WholeRestTest& wholeRest);

}  // namespace qel::targetgui
