// An add-in window library for the registry's tests: the four entry points
// by the names the definition file gives, and counters the test reads.
#include <cstdint>

namespace {
struct Calls {
    int initialize = 0;
    int initializeOther = 0;
    int create = 0;
    int lastCreated = 0;
    int createResult = 1;
    int enabled = 1;
};
Calls calls;
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void* stub_add_in_calls() { return &calls; }
__attribute__((visibility("default"))) int AddInInitialize() { return ++calls.initialize; }
// For the entries the host must leave out: never to be called.
__attribute__((visibility("default"))) int AddInInitializeOther() { return ++calls.initializeOther; }
__attribute__((visibility("default"))) int AddInCreate(int windowId) {
    ++calls.create;
    calls.lastCreated = windowId;
    return calls.createResult;
}
__attribute__((visibility("default"))) int AddInIsEnableToOpen() { return calls.enabled; }
__attribute__((visibility("default"))) unsigned AddInGetOptionMenuID() { return 3300; }
// A window kind without an option menu.
__attribute__((visibility("default"))) unsigned AddInGetNoOptionMenuID() { return 0; }
}
