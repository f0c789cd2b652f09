/*
 * Shows errors through the shared errorDisplay() object, whose routing flag the two ErrFunc calls
 * switch. The overloads with arguments first store the error in the core with the matching
 * ERR_SetErrMsg, then call the form without arguments, which reads it back from there.
 */
#include "host/frame/errors/err_functions.h"

#include "host/frame/errors/error_display.h"
#include "platform/ui/ui_services.h"

using qel::host::errorDisplay;

void ERR_Init() { errorDisplay().init(); }
void ERR_SetErrFunc() { errorDisplay().routeToScript(true); }
void ERR_ClearErrFunc() { errorDisplay().routeToScript(false); }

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

// The argument order picks the overload and with it the slots, so it must be passed on unchanged:
// text to slot 0, value to slot 1.
std::int32_t ERR_DispErrMsg(int number, const char* text, std::uint32_t value) {
    ERR_SetErrMsg(number, text, value);
    return ERR_DispErrMsg();
}

void ERR_AllDispErrMsg() { errorDisplay().listAll(); }

void ERR_Beep() { qel::ui::uiServices().beep(); }
