/*
 * Lets callers set the core's current error and show it in one call. The setting overloads write
 * the number and then the parameter slots through the core's function table; the display overloads
 * set first and then have errorDisplay() show whatever is current. The error travels between the
 * two halves in the core, not in an argument, so nothing that sets another error may run between
 * them.
 */
#include "host/frame/err_functions.h"

#include "host/frame/core_functions.h"
#include "host/frame/error_display.h"
#include "platform/ui/ui_services.h"

using qel::host::coreFunctions;
using qel::host::errorDisplay;

void ERR_Init() { errorDisplay().init(); }
void ERR_SetErrFunc() { errorDisplay().routeToScript(true); }
void ERR_ClearErrFunc() { errorDisplay().routeToScript(false); }

void ERR_SetErrMsg(std::int32_t number) {
    coreFunctions().ERR_SetErrID(static_cast<std::uint32_t>(number));
}

// The value goes to slot 0 of the numeric slots; no text slot is written.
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

// A parameter's slot is its place in the argument list, counted across both types: here the value
// takes slot 0 and the text slot 1.
void ERR_SetErrMsg(int number, std::uint32_t value, const char* text) {
    const auto& core = coreFunctions();
    core.ERR_SetErrID(static_cast<std::uint32_t>(number));
    core.ERR_SetErrdata(0, value);
    core.ERR_SetErrstr(1, text);
}

// With the arguments swapped the slots swap too: (210, "a.txt", 13) puts "a.txt" in text slot 0
// and 13 in numeric slot 1.
void ERR_SetErrMsg(int number, const char* text, std::uint32_t value) {
    const auto& core = coreFunctions();
    core.ERR_SetErrID(static_cast<std::uint32_t>(number));
    core.ERR_SetErrstr(0, text);
    core.ERR_SetErrdata(1, value);
}

std::int32_t ERR_DispErrMsg() { return errorDisplay().show(); }

std::int32_t ERR_DispErrMsg(std::int32_t number) {
    ERR_SetErrMsg(number);
    return ERR_DispErrMsg();
}

std::int32_t ERR_DispErrMsg(int number, std::uint32_t value) {
    ERR_SetErrMsg(number, value);
    return ERR_DispErrMsg();
}

std::int32_t ERR_DispErrMsg(int number, const char* text) {
    ERR_SetErrMsg(number, text);
    return ERR_DispErrMsg();
}

std::int32_t ERR_DispErrMsg(int number, std::uint32_t value, const char* text) {
    ERR_SetErrMsg(number, value, text);
    return ERR_DispErrMsg();
}

std::int32_t ERR_DispErrMsg(int number, const char* text, std::uint32_t value) {
    ERR_SetErrMsg(number, text, value);
    return ERR_DispErrMsg();
}

void ERR_AllDispErrMsg() { errorDisplay().listAll(); }

void ERR_Beep() { qel::ui::uiServices().beep(); }
