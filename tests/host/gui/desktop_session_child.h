// A desktop session (desktop_session.h) run in a child process of the test
// program, so that a crash or a hang is an exit status the caller reads.
#pragma once

#include "tests/host/gui/desktop_session.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::test {

struct SessionChild {
    SessionPlay play = SessionPlay::OpenAll;
    SessionFiles files;
    // "NAME=value" entries that replace or add to the inherited environment.
    std::vector<std::string> environment;
    // The child's current folder; empty: this program's.
    std::filesystem::path workingFolder;
    // Where the child's standard output and error go; empty: this program's.
    std::filesystem::path output;
    // A child still running then is killed.
    std::chrono::seconds limit{90};
};

inline constexpr int kSessionHung = -1;
inline constexpr int kSessionNotStarted = -2;

// The child's exit status, 128 + the signal that ended it, kSessionHung
// when it did not end within the limit, kSessionNotStarted when it could
// not be started (this program's file replaced while it runs).
int runSessionChild(const SessionChild& child);
// Another program (`words`: its file and arguments) run as a child is, in
// the child's environment, folder, output and limit, reading `input` (none
// when empty); its status as above.
int runChildProgram(std::vector<std::string> words, const SessionChild& child, const std::filesystem::path& input = {});

// The words the child takes after the program's name, and back.
std::vector<std::string> sessionArguments(SessionPlay play, const SessionFiles& files);
bool isSessionCommand(int argc, char** argv);
int runSessionCommand(char** argv);

}  // namespace qel::host::test
