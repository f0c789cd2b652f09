/*
 * Judges the argument words before the start: whether they ask for the usage text, and whether one
 * of them must be refused. The refusal comes from a trial run of ParseOptions whose callbacks only
 * record a message, so nothing an option asks for is carried out by these callbacks. The usage
 * text is a constant, kept apart from the parser, so a change to the options has to be made in
 * both.
 */
#include "host/frame/app/desktop_usage.h"

#include "host/frame/app/command_line.h"
#include "platform/settings/ascii_case.h"

#include <algorithm>

namespace qel::host {

bool asksForUsage(const std::vector<std::string>& arguments) {
    // The whole word must match: "-LOAD=--help" does not count, while "-LOAD" followed by a
    // separate "--help" does. An empty list gives false.
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& word) { return word == "--help" || word == "-h"; });
}

std::optional<std::string> refusedArgument(const std::vector<std::string>& arguments) {
    // The first refusal wins, since both callbacks write only while this is empty. They hold it by
    // reference, so it must be declared before them and outlive the parse.
    std::optional<std::string> refusal;
    CommandLineActions actions;
    // Only looked at: the removal waits for the start that takes the words.
    actions.ignored = [&](const std::string& word) {
        if (!refusal) refusal = "unknown argument '" + word + "': not an option, nor a script file (.scr) that exists";
    };
    // The comparison ignores case but the message keeps the option as it was handed over: "-edit"
    // gives "-edit needs a file".
    actions.withoutValue = [&](const std::string& option) {
        // -EDIT's value is a file and a line.
        if (!refusal)
            refusal = option + (settings::equalsIgnoringCase(option, "-EDIT") ? " needs a file" : " needs a value");
    };
    // Filled by the parse and then dropped; only what the callbacks recorded matters here.
    CommandLineOptions options;
    ParseOptions(arguments, options, actions);
    // Added once at the end, so both kinds of refusal carry the same hint.
    if (refusal) *refusal += " (see qelvar --help)";
    return refusal;
}

std::string_view desktopUsage() {
    // The view points into a string literal, so it stays valid for the whole run.
    return "usage: qelvar [-LOAD=program] [-EDIT=file+line] [-SCRI=script | script.scr]\n"
           "              [-INITDIR=folder] [-PROFILENAME=name] [-UnRegister]\n"
           "       qelvar -RegServer | -UnregServer\n"
           "       qelvar --help | -h\n"
           "\n"
           "The desktop debugger. It needs a display; on a terminal use the command\n"
           "language (qelvar-session, or scripts/run --interactive).\n"
           "\n"
           "  -LOAD=program      download the program once the target is connected\n"
           "  -EDIT=file+line    open the source file at the line (1 when left out)\n"
           "  -SCRI=script       run the script of commands after the start-up\n"
           "  script.scr         the same, for an existing file ending in .scr\n"
           "  -INITDIR=folder    the folder of the settings file (if it exists);\n"
           "                     else $XDG_CONFIG_HOME/qelvar (~/.config/qelvar)\n"
           "  -PROFILENAME=name  the settings file's name (else the product's, qelvar.ini)\n"
           "  -UnRegister        remove the tool bars kept in $XDG_CONFIG_HOME/qelvar/qelvar/\n"
           "  -RegServer         register the automation server, and end\n"
           "  -UnregServer       remove that registration, and end\n"
           "  -Automation        started for an automation client: no main window\n"
           "  -ed=EDITOR -op=ARGUMENTS  open the sources in this editor\n"
           "  -zim=SOCKET -zdi=CHANNEL  the development environment that started the\n"
           "                     debugger, and its socket\n"
           "  --help, -h         this text\n"
           "\n"
           "Option names ignore case; a value follows \"=\" or comes as the next word.\n"
           "Any other word, or one of these options without its value, is named on\n"
           "standard error and ends the program with status 2 before it starts (the\n"
           "toolkit's own options, such as -platform, are the toolkit's).\n"
           "\n"
           "While a desktop of the same product runs (unless [INIT] MULTIBOOT is 1),\n"
           "-LOAD and -EDIT are handed to it and this program ends.\n"
           "\n"
           "Exit status: 0 the desktop was closed, or the running desktop took the\n"
           "request; 1 the start-up failed or the request was not carried out (the\n"
           "reason on standard error); 2 a word it does not take.\n";
}

}  // namespace qel::host
