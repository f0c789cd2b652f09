// A stand-in target GUI library: its start-up and the command language's
// initialisation record their calls; QEL_STUB_GUI_INIT=0 makes the start-up
// fail as a cancelled settings sheet does.
#include <cstdlib>
#include <cstring>

extern "C" void qel_stub_record(const char* text);

extern "C" __attribute__((visibility("default"))) int VqbInitInstance() {
    qel_stub_record("VqbInitInstance");
    const char* result = std::getenv("QEL_STUB_GUI_INIT");
    return result && std::strcmp(result, "0") == 0 ? 0 : 1;
}

extern "C" __attribute__((visibility("default"))) int CMD_Init() {
    qel_stub_record("CMD_Init");
    return 1;
}

// An error table without rows.
extern "C" __attribute__((visibility("default"))) const void* searchErrTable(unsigned) {
    return nullptr;
}
extern "C" __attribute__((visibility("default"))) const void* getVqbErrTable(unsigned* count) {
    if (count) *count = 0;
    return nullptr;
}

// The Environment > Init sheet.
extern "C" __attribute__((visibility("default"))) int VqbOnEnvInit() {
    qel_stub_record("VqbOnEnvInit");
    return 1;
}
