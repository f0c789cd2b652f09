// The checks every command handler shares. Each returns true to go on; false
// after setting the current error, and the handler then returns 0.
#pragma once

#include "targetgui/command/arguments.h"

#include <cstdint>

namespace qel::targetgui {

// The target must be ready, and either stopped or the command one that may
// run while it runs (2604 otherwise).
bool runPermitted(const Arguments& args);
// The run-permission check, then no argument at all (2600).
bool noArguments(const Arguments& args);
// Every argument present and their number between the two (2600).
bool argumentCount(const Arguments& args, int least, int most);

// False with 2610 set in a macro program's restricted line: what the command
// would change outlives the program (the settings file, the alias and macro
// tables saved at exit, the search paths macro commands load from, the
// current folder they are looked up in first).
bool savedSettingsMayChange();

// Sets the error; always 0, the handler's failure result.
int fail(std::int32_t error);

}  // namespace qel::targetgui
