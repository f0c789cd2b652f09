#include "targetgui/api/cmd.h"
#include "targetgui/command/command_language.h"

using qel::targetgui::commandLanguage;

extern "C" {

int CMD_Init() { return commandLanguage().init(); }
int CMD_parse(char* line) { return line ? commandLanguage().parse(line) : 1; }
int CMD_Happen(std::int32_t code) { return commandLanguage().happen(code); }
int CMD_SaveAlias() { return commandLanguage().saveTables(); }
std::int32_t CMD_SetUpDownCtr(std::int32_t value) { return commandLanguage().setUpDownCounter(value); }
std::int32_t CMD_GetUpDownCtr() { return commandLanguage().upDownCounter(); }

}
