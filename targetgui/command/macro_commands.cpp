/*
 * Lists, defines and deletes macros, and shows or sets the macro search path. Each command needs
 * the engine loaded, and those that change something also need savedSettingsMayChange before they
 * touch the table or the path. Both live in the command language object, which the commands share.
 */
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"

#include <cstring>
#include <string>
#include <vector>

namespace qel::targetgui {
namespace {


bool engineLoaded() {
    if (vqbApp().GetYBEngineDllInstance()) return true;
    return fail(cmd_error::kNotSupported);
}

}  // namespace

int cmdMacro(Arguments& args) {
    if (!engineLoaded() || !argumentCount(args, 0, 1)) return 0;
    CommandLanguage& language = commandLanguage();
    if (args.argc() == 1) {
        for (const auto& macro : language.macros().sorted()) {
            SCRI_Printf("%s\n", macro.name.c_str());
            if (SCRI_CheckStop()) break;
        }
        return 1;
    }
    if (!savedSettingsMayChange()) return 0;
    char* name = args.at(1);
    // Lower-cased in place before the checks; cmdDelMacro does the same, so a macro can be deleted
    // in any letter case.
    toLower(name);
    if (!isPlainWord(name)) return fail(cmd_error::kSyntax);
    if (isReservedWord(name)) return fail(cmd_error::kReservedWord);
    return language.addMacro(name, name);
}

int cmdDelMacro(Arguments& args) {
    if (!engineLoaded() || !argumentCount(args, 1, 1) || !savedSettingsMayChange()) return 0;
    toLower(args.at(1));
    commandLanguage().macros().remove(args[1]);
    return 1;
}

int cmdDelMacroAll(Arguments& args) {
    if (!engineLoaded() || !argumentCount(args, 0, 0) || !savedSettingsMayChange()) return 0;
    MacroTable& macros = commandLanguage().macros();
    std::vector<std::string> names;
    // The names are copied out before any macro is removed, so the second loop does not walk the
    // table it changes. A stop in this loop leaves all macros in place; a stop in the second keeps
    // those not yet reached.
    for (const auto& macro : macros.sorted()) {
        names.push_back(macro.name);
        if (SCRI_CheckStop()) return 1;
    }
    for (const auto& name : names) {
        macros.remove(name);
        if (SCRI_CheckStop()) return 1;
    }
    return 1;
}

int cmdMacroPath(Arguments& args) {
    if (!engineLoaded() || !argumentCount(args, 0, 1)) return 0;
    CommandLanguage& language = commandLanguage();
    if (args.argc() == 1) {
        SCRI_Printf("MACRO SEARCH PATH:  %s\n", language.macroPath().c_str());
        return 1;
    }
    if (!savedSettingsMayChange()) return 0;
    if (std::strlen(args[1]) > kMaxMacroPath) return fail(cmd_error::kSyntax);
    language.setMacroPath(args[1]);
    core().ENV_Write_MacroPath(args[1]);
    // The new path is already set and written at this point, so a 0 from here does not mean the
    // old path still applies.
    return core().EVT_Happen(kSearchPathChanged) == 1 ? 1 : 0;
}

}  // namespace qel::targetgui
