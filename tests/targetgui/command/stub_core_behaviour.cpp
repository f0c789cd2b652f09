// The entry points of the stand-in core that the command language's start-up
// and the host's error functions call: an error state, one alias in the
// settings, no macro, the address width of this family.
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/in1.h"

#include <cstring>

namespace {
std::uint32_t currentError = 0;
}

extern "C" {

void ERR_SetErrID(std::uint32_t error) { currentError = error; }
std::uint32_t ERR_GetErrID() { return currentError; }
void ERR_InitTable() {}
void ERR_SetErrdata(std::int32_t, std::uint32_t) {}
std::uint32_t ERR_GetErrdata(std::int32_t) { return 0; }
void ERR_SetErrstr(std::int32_t, const char*) {}
const char* ERR_GetErrstr(std::int32_t) { return ""; }
std::int32_t ENV_Get_LANG() { return 1; }
void EVT_Cancel() {}
int IN1_Check_run(std::int32_t* state) {
    *state = 261;
    return 1;
}
int IN1_Check_running() { return 0; }
std::int32_t IN1_IsStep() { return 0; }
std::int32_t IN1_Get_mcu_info(std::int32_t) { return 6; }

std::int32_t ENV_Read_ALIAS(char* name, char* text, std::int32_t next) {
    if (next) {
        currentError = 6000;
        return 0;
    }
    std::strcpy(name, "gg");
    std::strcpy(text, "go");
    return 1;
}

std::int32_t ENV_Read_MACRO(char*, char*, std::int32_t) {
    currentError = 6000;
    return 0;
}

}
