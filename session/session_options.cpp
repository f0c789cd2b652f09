/*
 * Turns the command line into a SessionOptions and tests a script's path before a session is built
 * around it. The parser gathers the choices in one pass, then rejects combinations that contradict
 * each other, and settles the mode last. On a failure it returns no options and leaves a message
 * in `error`, which main prints above the usage text before it exits with 2. The path test answers
 * with the reason as text, empty when it found none, and main exits with 1 on a reason.
 */
#include "session/session_options.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace qel::session {

// The exit statuses listed here are the ones main and runCommands return, so a change there has to
// be made here too.
const char* const kSessionUsage =
    "usage: qelvar-session                         a short session, printed as a log\n"
    "       qelvar-session -h | --help             this text\n"
    "       qelvar-session [OPTIONS] --interactive run commands read from standard input\n"
    "       qelvar-session [OPTIONS] --script FILE [--strict]\n"
    "                                              run a script of commands; with --strict\n"
    "                                              the status is 3 when a command failed\n"
    "options (either of the first two alone starts the interactive session too):\n"
    "  --settings FILE        start from a copy of FILE instead of the per-user settings\n"
    "                         ($XDG_CONFIG_HOME/qelvar/); FILE itself is never written\n"
    "  --link sim|settings    sim (the default): start the simulated target and connect\n"
    "                         to it; settings: connect through the link the settings name\n"
    "exit status: 0 done; 1 the settings or the script could not be read or the target\n"
    "was not reached; 2 a usage error; 3 a command of a --strict script failed\n";

std::optional<SessionOptions> parseSessionOptions(std::span<const char* const> arguments,
                                                  std::string& error) {
    SessionOptions options;
    // These flags are judged only after the loop, so the options may come in any order: `--strict
    // --script FILE` is accepted.
    bool interactive = false;
    bool script = false;
    bool commandsAsked = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Tested before the `++i` reads below, which would otherwise run past the end of the span.
        // The value is taken whatever it looks like: `--script --help` names a file called
        // `--help`.
        if (argument == "--script" || argument == "--settings" || argument == "--link") {
            if (!hasValue) {
                error = std::string(argument) + " needs a value";
                return std::nullopt;
            }
        }
        // Returns at once, so what follows is not looked at: `--help --bogus` shows the help,
        // while `--bogus --help` is an error.
        if (argument == "--help" || argument == "-h") {
            options.mode = SessionMode::Help;
            return options;
        }
        if (argument == "--script") {
            options.script = arguments[++i];
            script = true;
        } else if (argument == "--interactive") {
            interactive = true;
        } else if (argument == "--strict") {
            options.strict = true;
        } else if (argument == "--settings") {
            options.settings = arguments[++i];
            if (options.settings.empty()) {
                error = "--settings needs a file name";
                return std::nullopt;
            }
            commandsAsked = true;
        } else if (argument == "--link") {
            const std::string_view link = arguments[++i];
            if (link == "sim") {
                options.link = LinkChoice::Simulator;
            } else if (link == "settings") {
                options.link = LinkChoice::Settings;
            } else {
                error = "--link takes sim or settings, not \"" + std::string(link) + "\"";
                return std::nullopt;
            }
            commandsAsked = true;
        } else {
            error = "unknown option \"" + std::string(argument) + "\"";
            return std::nullopt;
        }
    }
    if (script && interactive) {
        error = "--script and --interactive exclude each other";
        return std::nullopt;
    }
    if (options.strict && !script) {
        error = "--strict needs --script";
        return std::nullopt;
    }
    // `--link settings` alone gives Interactive, and with `--script FILE` it gives Script. With
    // none of these the mode keeps its default.
    if (script) options.mode = SessionMode::Script;
    else if (interactive || commandsAsked) options.mode = SessionMode::Interactive;
    return options;
}

std::string scriptFileProblem(const std::string& script) {
    struct stat info {};
    // stat() follows symbolic links, so a link is judged by what it points to.
    if (::stat(script.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "a folder, not a script file";
    if (!S_ISREG(info.st_mode)) return "not a regular file (a pipe or a device), not a script file";
    if (::access(script.c_str(), R_OK) != 0) return std::strerror(errno);
    return {};
}

}  // namespace qel::session
