/*
 * Copies the core's current error out and writes it back, number first and then the ten slots of
 * each type; ErrorKept ties the two to a scope.
 */
#include "host/frame/errors/error_snapshot.h"

#include "host/frame/app/core_functions.h"

namespace qel::host {

ErrorSnapshot ErrorSnapshot::capture() {
    const CoreFunctions& core = coreFunctions();
    ErrorSnapshot snapshot;
    snapshot.number_ = core.ERR_GetErrID();
    for (int i = 0; i < 10; ++i) {
        snapshot.values_[i] = core.ERR_GetErrdata(i);
        const char* text = core.ERR_GetErrstr(i);
        // The copy owns its text, so later core calls can't change it; a null comes back as "" on
        // restore.
        snapshot.texts_[i] = text ? text : "";
    }
    return snapshot;
}

void ErrorSnapshot::restore() const {
    const CoreFunctions& core = coreFunctions();
    core.ERR_SetErrID(number_);
    for (int i = 0; i < 10; ++i) {
        core.ERR_SetErrdata(i, values_[i]);
        core.ERR_SetErrstr(i, texts_[i].c_str());
    }
}

ErrorKept::ErrorKept() {
    const CoreFunctions& core = coreFunctions();
    // An unbound function leaves kept_ empty, and the destructor then restores nothing.
    if (core.ERR_GetErrID && core.ERR_GetErrdata && core.ERR_GetErrstr && core.ERR_SetErrID && core.ERR_SetErrdata &&
        core.ERR_SetErrstr)
        kept_ = ErrorSnapshot::capture();
}

ErrorKept::~ErrorKept() {
    if (kept_) kept_->restore();
}

}  // namespace qel::host
