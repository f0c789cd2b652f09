// Running a command text through the system's shell ("/bin/sh -c").
#pragma once

#include <string>

namespace qel::targetgui {

// Starts the command in a session of its own with its standard streams on
// /dev/null and returns at once; no child is left to reap. False when it
// could not be started.
bool startDetached(const std::string& command);

// Runs the command with the debugger's streams and waits for its end. False
// when it could not be started.
bool runAndWait(const std::string& command);

}  // namespace qel::targetgui
