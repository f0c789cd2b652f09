/*
 * Handles the commands that list, add and remove aliases, all working on the one alias table of
 * the shared command language. Listing is open to every line, while the forms that change the
 * table first ask savedSettingsMayChange and stop with its error in a restricted line. Words are
 * folded to lower case in place, inside the caller's line, before they are checked, stored or
 * removed.
 */
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"

#include <string>
#include <vector>

namespace qel::targetgui {

int cmdAlias(Arguments& args) {
    // argc counts the command word too, so 1 is the listing form and 3 is a name with its command;
    // a name alone gives 2 and is a syntax error.
    if (!args.allPresent() || (args.argc() != 1 && args.argc() != 3)) {
        return fail(cmd_error::kSyntax);
    }
    CommandLanguage& language = commandLanguage();
    if (args.argc() == 1) {
        for (const auto& alias : language.aliases().sorted()) {
            const std::string command(kCommandRows[alias.value].name);
            SCRI_Printf("%10s   %s\n", alias.name.c_str(), command.c_str());
            if (SCRI_CheckStop()) break;
        }
        return 1;
    }
    if (!savedSettingsMayChange()) return 0;
    char* name = args.at(1);
    char* command = args.at(2);
    toLower(name);
    toLower(command);
    if (!isPlainWord(name)) return fail(cmd_error::kSyntax);
    if (isReservedWord(name)) return fail(cmd_error::kReservedWord);
    return language.addAlias(name, command);
}

int cmdUnalias(Arguments& args) {
    if (!argumentCount(args, 1, 1) || !savedSettingsMayChange()) return 0;
    toLower(args.at(1));
    commandLanguage().aliases().remove(args[1]);
    return 1;
}

int cmdUnaliasAll(Arguments& args) {
    if (!argumentCount(args, 0, 0) || !savedSettingsMayChange()) return 0;
    AliasTable& aliases = commandLanguage().aliases();
    // The names are copied out before the first removal, so the table is not changed while it is
    // walked. A stop during the copying removes nothing; a stop during the removal keeps the
    // aliases not yet reached.
    std::vector<std::string> names;
    for (const auto& alias : aliases.sorted()) {
        names.push_back(alias.name);
        if (SCRI_CheckStop()) return 1;
    }
    for (const auto& name : names) {
        aliases.remove(name);
        if (SCRI_CheckStop()) return 1;
    }
    return 1;
}

}  // namespace qel::targetgui
