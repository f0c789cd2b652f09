/*
 * Fills the callback set with calls into the host error module.
 */
#include "host/frame/dialogs/dialog_errors.h"

#include "host/frame/errors/err_functions.h"
#include "host/frame/errors/error_display.h"

namespace qel::host {

DialogErrors standardDialogErrors() {
    DialogErrors errors;
    errors.showCurrent = [] { ERR_DispErrMsg(); };
    errors.show = [](int number) { ERR_DispErrMsg(static_cast<std::int32_t>(number)); };
    errors.showValue = [](int number, std::uint32_t value) { ERR_DispErrMsg(number, value); };
    errors.showDetail = [](int number, const std::string& detail) {
        // The display takes only the detail text, so the number has to be made the current error
        // first; the reverse order would show the detail without it.
        ERR_SetErrMsg(static_cast<std::int32_t>(number));
        errorDisplay().show(detail);
    };
    errors.beep = [] { ERR_Beep(); };
    return errors;
}

}  // namespace qel::host
