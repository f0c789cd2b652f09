// Setting the core's current error needs nothing of the window side, so
// these live apart from the display functions and go into the script reader.
#include "host/frame/errors/err_functions.h"

#include "host/frame/app/core_functions.h"

using qel::host::coreFunctions;

void ERR_SetErrMsg(std::int32_t number) {
    coreFunctions().ERR_SetErrID(static_cast<std::uint32_t>(number));
}

void ERR_SetErrMsg(int number, std::uint32_t value) {
    const auto& core = coreFunctions();
    core.ERR_SetErrID(static_cast<std::uint32_t>(number));
    core.ERR_SetErrdata(0, value);
}

void ERR_SetErrMsg(int number, const char* text) {
    const auto& core = coreFunctions();
    core.ERR_SetErrID(static_cast<std::uint32_t>(number));
    core.ERR_SetErrstr(0, text);
}

void ERR_SetErrMsg(int number, std::uint32_t value, const char* text) {
    const auto& core = coreFunctions();
    core.ERR_SetErrID(static_cast<std::uint32_t>(number));
    core.ERR_SetErrdata(0, value);
    core.ERR_SetErrstr(1, text);
}

void ERR_SetErrMsg(int number, const char* text, std::uint32_t value) {
    const auto& core = coreFunctions();
    core.ERR_SetErrID(static_cast<std::uint32_t>(number));
    core.ERR_SetErrstr(0, text);
    core.ERR_SetErrdata(1, value);
}
