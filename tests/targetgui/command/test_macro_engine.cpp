// A macro engine for the tests: a module's lines go back to the command
// interpreter one by one, as the real engine's command service sends them.
// The interpreter is the CMD_parse the process exports, or the one handed
// over with testEngineUseParse when the command language is a library
// opened locally.
#include <dlfcn.h>

#include <cstdio>

namespace {
using Parse = int (*)(char* line);
Parse parse = nullptr;
int lastArgc = 0;
int exitCalls = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void testEngineUseParse(Parse entry) { parse = entry; }

__attribute__((visibility("default"))) int LoadMacroCommand(const char* file, int argc, char**) {
    lastArgc = argc;
    Parse run = parse ? parse : reinterpret_cast<Parse>(::dlsym(RTLD_DEFAULT, "CMD_parse"));
    std::FILE* module = run ? std::fopen(file, "r") : nullptr;
    if (!module) return 0;
    char line[4200];
    int result = 1;
    while (result == 1 && std::fgets(line, sizeof line, module)) result = run(line);
    std::fclose(module);
    return result;
}

__attribute__((visibility("default"))) void DEZU_exit_event() { ++exitCalls; }

__attribute__((visibility("default"))) int testEngineLastArgc() { return lastArgc; }
__attribute__((visibility("default"))) int testEngineExitCalls() { return exitCalls; }

}
