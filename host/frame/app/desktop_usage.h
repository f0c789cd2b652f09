// What `qelvar --help` prints: the desktop program's options, the second
// start that hands a request to the running desktop, and the exit statuses;
// and the words it does not take.
#pragma once

#include "platform/portable_types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

// True when a word of the arguments (without the program's own name) is
// "--help" or "-h". A value written after "=" ("-LOAD=--help") is a value.
QEL_EXPORT bool asksForUsage(const std::vector<std::string>& arguments);

// Why the program does not start with these arguments (the toolkit's own
// options taken off): the first word that is no option of the program and
// no script file, or an option of its that needs a value given none; none
// when it takes them all.
QEL_EXPORT std::optional<std::string> refusedArgument(const std::vector<std::string>& arguments);

// The usage text, ending with a line end.
QEL_EXPORT std::string_view desktopUsage();

}  // namespace qel::host
