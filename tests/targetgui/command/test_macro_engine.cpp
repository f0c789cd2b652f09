// A macro engine for the tests: a module's lines go back to the command
// interpreter one by one, as the real engine's command service sends them.
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int CMD_parse(char* line);

namespace {
int lastArgc = 0;
int exitCalls = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int LoadMacroCommand(const char* file, int argc, char**) {
    lastArgc = argc;
    std::FILE* module = std::fopen(file, "r");
    if (!module) return 0;
    char line[4200];
    int result = 1;
    while (result == 1 && std::fgets(line, sizeof line, module)) result = CMD_parse(line);
    std::fclose(module);
    return result;
}

__attribute__((visibility("default"))) void DEZU_exit_event() { ++exitCalls; }

__attribute__((visibility("default"))) int testEngineLastArgc() { return lastArgc; }
__attribute__((visibility("default"))) int testEngineExitCalls() { return exitCalls; }

}
