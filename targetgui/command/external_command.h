// Running a command text through the system's shell ("/bin/sh -c"), or a
// program without one.
#pragma once

#include <string>
#include <vector>

namespace qel::targetgui {

// Starts the command in a session of its own with its standard streams on
// /dev/null and returns at once; no child is left to reap. False when it
// could not be started.
bool startDetached(const std::string& command);

// Runs the command with the debugger's streams and waits for its end. False
// when it could not be started.
bool runAndWait(const std::string& command);

// Runs the program of argv[0] (looked up in PATH) with those arguments and
// no shell, standard input from /dev/null, in a process group of its own;
// waits for it when asked, else leaves it running detached. False when it
// could not be started.
bool runWithoutShell(const std::vector<std::string>& argv, bool wait);

}  // namespace qel::targetgui
