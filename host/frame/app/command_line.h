// The desktop program's own options: a program to download, a start-up
// script, a source position to open, where the settings file lives and under
// which name, and the removal of the per-user settings.
//
//   -LOAD=file  -SCRI=file  -EDIT=file+line  -INITDIR=folder
//   -PROFILENAME=name  -UnRegister  script.scr
//
// The options are the program's arguments as the shell passes them: each
// word is one option or file, so a path with blanks is one quoted word.
// Option names ignore case. An option that takes a value has it after "="
// ("-INITDIR=DIR", blanks around the "=" allowed) or as the next word
// ("-INITDIR DIR"), unless that word begins with "-", which only the "="
// form can give. A value loses blanks and tabs at its ends, and one pair of
// double quotes around it.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    // A word the parser ignores: no option, and no script file.
    std::function<void(const std::string&)> ignored;
    // An option that takes a value given none (for -EDIT, no file): it
    // sets nothing.
    std::function<void(const std::string& option)> withoutValue;
};

// Parses the program's arguments (without its own name); resets the four
// flags first and keeps other members that no option sets.
QEL_EXPORT void ParseOptions(const std::vector<std::string>& arguments, CommandLineOptions& options,
                             const CommandLineActions& actions);

// True when a word is "-Automation" or "-Embedding" (or the same with "/",
// any case): started for an automation client, the program runs without a
// main window.
QEL_EXPORT bool startedForAutomation(const std::vector<std::string>& arguments);

// A path named relative to the working folder, made whole (as it stands
// when empty, or when the folder cannot be known).
QEL_EXPORT std::string wholePath(const std::string& path);

// The program's arguments, one word each, without its own name.
QEL_EXPORT std::vector<std::string> argumentWords(int argc, const char* const* argv);
// The arguments joined by blanks, for the IDE link's own options.
QEL_EXPORT std::string joinArguments(int argc, const char* const* argv);

}  // namespace qel::host
