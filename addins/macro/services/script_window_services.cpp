// The script window's echo, output and input line (INT 56 to 59).
#include "addins/macro/services/service_families.h"

namespace qel::macro {

std::uint32_t SvcEchoOn(ServiceCall& call) {
    if (call.script()) call.script()->echoOn();
    return 1;
}

std::uint32_t SvcEchoOff(ServiceCall& call) {
    if (call.script()) call.script()->echoOff();
    return 1;
}

std::uint32_t SvcPuts(ServiceCall& call) {
    const std::string text = call.text(0);
    if (call.script()) call.script()->puts(text);
    return 1;
}

// Gives 0 with the error recorded when there is no script window or no line came; the program's
// buffer is then left as it was.
std::uint32_t SvcGets(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    ScriptPort* script = call.script();
    if (!script) return call.rec(0);
    script->echoOff();
    std::optional<std::string> line = script->gets();
    // Echo comes back on before the result is tested, so a failed read does not leave it off. It
    // ends up on even if the program had turned it off before.
    script->echoOn();
    if (!line) return call.rec(0);
    // The text is cut at the first newline, so "abc\n" reaches the program as "abc".
    const std::size_t end = line->find_first_of("\n");
    if (end != std::string::npos) line->resize(end);
    call.putText(out, *line);
    return 1;
}

}  // namespace qel::macro
