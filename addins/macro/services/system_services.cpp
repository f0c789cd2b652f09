/*
 * Runs a command line for a macro program in one of two ways: through the debugger's command port,
 * or as a system program started from an argument list. Both services take the line from argument
 * 0 with the same length limit. The system path splits the line into words, has the first word
 * checked against the settings, and then passes output to the script window while the program
 * runs.
 */
#include "addins/macro/services/system_services.h"

#include "addins/macro/services/file_services.h"
#include "host/frame/idelink/editor_command.h"

#include <algorithm>

namespace qel::macro {

// Compares the first word exactly, case included, and does not look at the arguments. An empty
// allowed list refuses everything.
bool systemCommandAllowed(const std::vector<std::string>& words, const std::vector<std::string>& allowed) {
    // An empty first word is refused even if the settings hold an empty entry.
    if (words.empty() || words.front().empty()) return false;
    return std::find(allowed.begin(), allowed.end(), words.front()) != allowed.end();
}

std::uint32_t SysComCommandLine(ServiceCall& call) {
    const std::string line = call.text(0, kMaxCommandLine);
    CommandPort* command = call.machine().ports().command;
    // With no script window open the line is not run, no service error is recorded, and the result
    // is 1.
    if (!command || !command->scriptWindowOpen()) return 1;
    const FileRootSet roots = programFileRoots(call.machine());
    std::vector<std::string> fileRoots = roots.folders;
    fileRoots.insert(fileRoots.end(), roots.files.begin(), roots.files.end());
    const int result = command->runLine(line, fileRoots);
    // Only 0 is recorded as an error; other results go back to the program unchanged.
    if (result == 0) call.machine().RecordServiceError();
    return static_cast<std::uint32_t>(result);
}

// A program of the system, only when the settings list its name; run
// without a shell, its output shown in the script window. 1 only when it
// ran and ended with status 0.
std::uint32_t SysComSystem(ServiceCall& call) {
    const std::string line = call.text(0, kMaxCommandLine);
    MacroMachine& m = call.machine();
    const EnginePorts& ports = m.ports();
    const std::vector<std::string> words = host::idelink::splitWords(line);
    // Static, because the reference below must bind to a list that outlives the expression.
    // Without settings this empty list refuses every command.
    static const std::vector<std::string> kNone;
    const auto& allowed = ports.settings ? ports.settings->systemCommands : kNone;
    if (!systemCommandAllowed(words, allowed)) {
        m.ReportMessage("SYSCOM 1: '%s' is not an allowed system command.\n", words.empty() ? "" : words[0].c_str());
        return 0;
    }
    if (!ports.process) return 0;
    std::size_t shown = 0;
    ProcessRunner::Request request;
    request.argv = words;
    request.output = [&](std::string_view text) {
        // Past the limit the text is dropped but the program is left running. With 65000 bytes
        // shown, a piece of 1000 is cut to 536.
        if (shown >= kMaxSystemOutput || !ports.script) return;
        const std::string_view part = text.substr(0, kMaxSystemOutput - shown);
        shown += part.size();
        ports.script->puts(part);
    };
    // Both callbacks capture by reference, so they must not be called after this function returns.
    request.stopRequested = [&] { return ports.stop && ports.stop->stopPressed(); };
    const auto status = ports.process->run(request);
    // An empty status means there is no exit status to judge. A program that ended with a status
    // other than 0 also gives 0, but without a message.
    if (!status) {
        m.ReportMessage("SYSCOM 1: '%s' did not run to its end.\n", words[0].c_str());
        return 0;
    }
    return *status == 0 ? 1 : 0;
}

}  // namespace qel::macro
