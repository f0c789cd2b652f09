// The command handlers this library holds, one family a file.
#pragma once

#include "targetgui/command/arguments.h"

namespace qel::targetgui {

// Memory setting (memory_set_commands.cpp).
int cmdSetMemoryByte(Arguments& args);
int cmdSetMemoryWord(Arguments& args);
int cmdSetMemoryHword(Arguments& args);
int cmdSetMemoryDword(Arguments& args);
int cmdSetMemoryLword(Arguments& args);

// Script window (script_file_commands.cpp).
int cmdScript(Arguments& args);
int cmdExit(Arguments& args);
int cmdLogon(Arguments& args);
int cmdLogoff(Arguments& args);

// Settings (setting_commands.cpp).
int cmdRadix(Arguments& args);
int cmdPath(Arguments& args);
int cmdRemovePath(Arguments& args);
int cmdScope(Arguments& args);
int cmdCd(Arguments& args);
int cmdSetTimeout(Arguments& args);

// Aliases (alias_commands.cpp).
int cmdAlias(Arguments& args);
int cmdUnalias(Arguments& args);
int cmdUnaliasAll(Arguments& args);

// Program and system (system_commands.cpp).
int cmdVersion(Arguments& args);
int cmdQuit(Arguments& args);
int cmdExec(Arguments& args);

// Macros (macro_commands.cpp).
int cmdMacro(Arguments& args);
int cmdDelMacro(Arguments& args);
int cmdDelMacroAll(Arguments& args);
int cmdMacroPath(Arguments& args);

// Help (help_command.cpp).
int cmdHelp(Arguments& args);

}  // namespace qel::targetgui
