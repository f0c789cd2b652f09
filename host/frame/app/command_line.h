// The desktop program's own options: a program to download, a start-up
// script, a source position to open, where the settings file lives and under
// which name, and the removal of the per-user settings.
//
//   -LOAD=file  -SCRI=file  -EDIT=file+line  -INITDIR=folder
//   -PROFILENAME=name  -UnRegister  script.scr
//
// Option names ignore case. A value follows "=" with any blanks or tabs
// around it and may be quoted; a blank does not end a value, so a path with
// blanks needs no quotes, while a tab or the next "=" does.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qel::host {

struct CommandLineOptions {
    std::string loadFile;
    std::string startupScript;
    int scriptGiven = 0;
    int editRequest = 0;
    std::string editFile;
    std::uint32_t editLine = 0;
    int initialFolderGiven = 0;  // 1 only when the folder exists
    std::string initialFolder;
    int profileNameGiven = 0;
    std::string profileName;
};

// What the parser cannot do by itself.
struct CommandLineActions {
    // "-UnRegister": remove the per-user settings now.
    std::function<void()> unregister;
    // A word the parser ignores, with the reason.
    std::function<void(const std::string&)> ignored;
};

// One token from `position`: leading blanks, tabs and double quotes are
// skipped, then characters up to a tab, "=", a double quote or the end are
// taken. A closing double quote is stepped over, any other end is not.
// `out` is set only when at least one character was taken.
QEL_EXPORT const char* ReadToken(const char* position, std::string& out);
// The same after an opening double quote: only tabs are skipped first.
QEL_EXPORT const char* ReadQuotedToken(const char* position, std::string& out);

// Parses the text after the program's name; resets the four flags first and
// keeps other members that no option sets.
QEL_EXPORT void ParseOptions(std::string_view commandLine, CommandLineOptions& options,
                             const CommandLineActions& actions);

// True when the command line holds "-Automation" or "-Embedding" (or the
// same with "/", any case): started for an automation client, the program
// runs without a main window.
QEL_EXPORT bool startedForAutomation(std::string_view commandLine);

// The text the parser reads: the program's arguments joined by blanks.
QEL_EXPORT std::string joinArguments(int argc, const char* const* argv);

}  // namespace qel::host
