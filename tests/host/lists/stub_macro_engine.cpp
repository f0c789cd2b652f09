// A macro engine with LoadMacroFile and CreateMDIChildFrame: it records each
// path it is given, and "window <id>" for each window asked for, in the file
// QELVAR_MACRO_RECORD names, one a line.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void LoadMacroFile(const char* path) {
    const char* out = std::getenv("QELVAR_MACRO_RECORD");
    if (!out) return;
    if (std::FILE* file = std::fopen(out, "a")) {
        std::fprintf(file, "%s\n", path);
        std::fclose(file);
    }
}

// The engine's own window: recorded as "window <id>".
extern "C" __attribute__((visibility("default"))) int CreateMDIChildFrame(int id) {
    const char* out = std::getenv("QELVAR_MACRO_RECORD");
    if (!out) return 0;
    if (std::FILE* file = std::fopen(out, "a")) {
        std::fprintf(file, "window %d\n", id);
        std::fclose(file);
    }
    return 1;
}
