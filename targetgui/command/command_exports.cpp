/*
 * Forwards the exported C functions to the single command language object. Calls that run
 * commands, handle events or load and save tables go through guarded; the two counter functions
 * only pass a number. The restricted form turns its two text lists into vectors first, inside the
 * guard, so a failure there is also reported as 0.
 */
#include "targetgui/api/cmd.h"
#include "targetgui/command/command_language.h"

#include <exception>
#include <sstream>
#include <string>
#include <vector>

using qel::targetgui::commandLanguage;

namespace {

// Nothing a command does may unwind into the caller's C frames; a failure
// that escapes a handler ends the call as a failed command.
template <class F>
int guarded(F&& call) {
    try {
        return call();
    } catch (const std::exception&) {
        return 0;
    }
}

// Splits at line feeds and drops empty lines, so "a", an empty line and "b" give two items. Null
// text gives an empty list.
std::vector<std::string> lines(const char* text) {
    std::vector<std::string> items;
    std::istringstream in(text ? text : "");
    for (std::string item; std::getline(in, item);) {
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

}  // namespace

extern "C" {

int CMD_Init() { return guarded([] { return commandLanguage().init(); }); }
int CMD_parse(char* line) {
    // A null line is treated like an empty one and succeeds without reaching the parser.
    return line ? guarded([line] { return commandLanguage().parse(line); }) : 1;
}
int CMD_ParseRestricted(char* line, const char* fileRoots, const char* systemCommands) {
    if (!line) return 1;
    return guarded([&] {
        return commandLanguage().parseRestricted(line, {lines(fileRoots), lines(systemCommands)});
    });
}
int CMD_Happen(std::int32_t code) { return guarded([code] { return commandLanguage().happen(code); }); }
int CMD_SaveAlias() { return guarded([] { return commandLanguage().saveTables(); }); }
std::int32_t CMD_SetUpDownCtr(std::int32_t value) { return commandLanguage().setUpDownCounter(value); }
std::int32_t CMD_GetUpDownCtr() { return commandLanguage().upDownCounter(); }

}
