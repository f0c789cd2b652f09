// A macro engine with LoadMacroFile only: it records each path it is given
// in the file QELVAR_MACRO_RECORD names, one a line.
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
