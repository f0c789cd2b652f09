/*
 * Shows the version, ends the session after a confirmation, and runs a program of the operating
 * system. Quitting only requests the end, by an event, a flag and a close message, and then
 * returns like any other command. Running a program first checks the text and then takes one of
 * two ways, depending on whether the command language is in restricted mode.
 */
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/idelink/editor_command.h"
#include "host/srcwin/scri_functions.h"
#include "platform/window/message_ids.h"
#include "platform/window/window_registry.h"
#include "targetgui/command/answer_text.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/external_command.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace qel::targetgui {
namespace {

constexpr std::int32_t kExitEvent = 1028;
// Applies to the text without its surrounding quotes, so exactly 1023 characters still pass.
constexpr std::size_t kMaxCommandText = 1023;

}  // namespace

int cmdVersion(Arguments& args) {
    if (args.argc() != 1) return fail(cmd_error::kSyntax);
    const char* product = core().IN1_Get_VQVersion();
    const char* firmware = core().IN1_Get_FwVersion();
    const char* year = core().IN1_Get_Copyrightyear();
    SCRI_Printf("%s%s\n", product ? product : "", firmware ? firmware : "");
    SCRI_Printf("Copyright (C) %s The Qelvar developers.\n", year ? year : "");
    SCRI_Printf("Source-level debugger for Dulo microcontrollers.\n\n");
    return 1;
}

int cmdQuit(Arguments& args) {
    if (!noArguments(args)) return 0;
    SCRI_Printf("Do you really want to exit ? (y/n) -> ");
    const auto answer = readAnswer();
    // Any other answer, an empty one included, keeps the session going and is no error.
    if (answer == "y" || answer == "Y") {
        core().EVT_Happen(kExitEvent);
        vqbApp().SetQuitFlag(1);
        // Without a main window (the headless session) the quit flag alone
        // ends the session after this line.
        if (const WindowHandle main = vqbApp().GetMainWindow()) {
            win::postMessage(main, win::kCloseMessage, 0, 0);
        }
    }
    return 1;
}

int cmdExec(Arguments& args) {
    if (!argumentCount(args, 1, 2)) return 0;
    std::string text = args[1];
    const bool opens = text.front() == '"';
    const bool closes = text.size() > 1 && text.back() == '"';
    // Quotes must stand at both ends or at neither. A lone quote character opens but does not
    // close, so it is refused, while "ls -l" in quotes becomes ls -l.
    if (opens != closes || (opens && text.size() < 2)) return fail(cmd_error::kSyntax);
    if (opens) text = text.substr(1, text.size() - 2);
    if (text.size() > kMaxCommandText) return fail(cmd_error::kSyntax);

    bool wait = false;
    if (args.argc() == 3) {
        // The word is accepted in any case and makes the command wait for the program.
        if (strcasecmp(args[2], "dos") != 0) return fail(cmd_error::kSyntax);
        wait = true;
    }
    if (const RestrictedMode* restricted = commandLanguage().restricted()) {
        // A macro program's command line: only listed programs, never a shell.
        const auto words = host::idelink::splitWords(text);
        const auto& allowed = restricted->systemCommands;
        // The first word must equal a listed entry exactly; a command line without words is
        // refused as well.
        if (words.empty() || std::find(allowed.begin(), allowed.end(), words.front()) == allowed.end())
            return fail(cmd_error::kCannotExecute);
        if (!runWithoutShell(words, wait)) return fail(cmd_error::kCannotExecute);
        return 1;
    }
    // Outside restricted mode the text is handed over as one string, not split into words.
    const bool started = wait ? runAndWait(text) : startDetached(text);
    if (!started) return fail(cmd_error::kCannotExecute);
    return 1;
}

}  // namespace qel::targetgui
