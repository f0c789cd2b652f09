// The stand-in core's entry points whose calls the start-up tests follow:
// each records its name (and what it was given) in the test's log.
#include "core/api/cexp.h"
#include "core/api/env.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "core/api/load.h"

#include <cstring>
#include <string>

// Defined in the test program, outside this library; name, linkage and signature must agree with
// the definition there.
extern "C" void qel_stub_record(const char* text);

namespace {
void record(const std::string& text) { qel_stub_record(text.c_str()); }
}  // namespace

extern "C" {
// A null path is logged like an empty one, since a std::string cannot be built from null.
const char* ENV_SetInitFile(const char* path) {
    record(std::string("ENV_SetInitFile ") + (path ? path : ""));
    return path;
}
std::int32_t ENV_SetParlexInstance(qel::ModuleHandle transport) {
    record("ENV_SetParlexInstance");
    // Answers 1 for a real handle and 0 for null.
    return transport != nullptr;
}
std::int32_t LOAD_Init() {
    record("LOAD_Init");
    return 1;
}
void EVT_ConnectionStartCOM() { record("EVT_ConnectionStartCOM"); }
__attribute__((visibility("default"))) void EXP_Init() { record("EXP_Init"); }
// The buffer must hold at least 18 bytes: 17 characters and the terminator.
std::int32_t ENV_Read_Path(char* buffer) {
    std::strcpy(buffer, "/src/one;/src/two");
    return 1;
}
std::int32_t LOAD_SetSearchPath(const char* paths) {
    record(std::string("LOAD_SetSearchPath ") + paths);
    return 1;
}
std::int32_t ENV_Get_ScriptInitFile(char* buffer) {
    std::strcpy(buffer, "");
    return 1;
}
std::int32_t ENV_Read_Resume(std::int32_t* resume) {
    *resume = 1;
    return 1;
}
std::int32_t ENV_Read_AutoLoad(std::int32_t* autoLoad) {
    *autoLoad = 0;
    return 1;
}
// Leaves no entry in the log, so tests cannot see when it is called.
std::int32_t IN1_Get_service_info(std::int32_t) { return 0; }
int IN1_Check_run(std::int32_t* state) {
    record("IN1_Check_run");
    *state = 261;
    return 1;
}
int IN1_Clear_OnExit() {
    record("IN1_Clear_OnExit");
    return 1;
}
std::int32_t EVT_Happen(std::int32_t code) {
    // The code is part of the entry, so code 5 is logged as "EVT_Happen 5".
    record("EVT_Happen " + std::to_string(code));
    return 1;
}
}

namespace {
// Lives in this library and keeps its value until set again; clearing the log does not touch it.
int stepping = 0;
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void qel_stub_set_stepping(int on) { stepping = on; }
int IN1_IsStep() { return stepping; }
}
