/*
 * Offers each entry of kWindowKinds to the router as a command whose run and enabled callbacks
 * lead back into this object. Running one goes through open(), which tests the target's services,
 * then the kind's limit, and only then asks for a new window. Since the callbacks hold this, the
 * object has to live as long as they can be called.
 */
#include "host/frame/templates/window_commands.h"

namespace qel::host {

bool WindowCommands::needsMissingService(const WindowKind& kind) const {
    // An unset service port answers 0, so the kinds tested here then count as lacking their
    // service.
    const auto service = [this](std::int32_t number) { return ports_.service ? ports_.service(number) : 0; };
    switch (kind.id) {
        case 41255:
            return service(kServiceRamMonitor) == 0;
        case 41257:
        case 41258:
        case 41259:
        case 41260:
            return service(kServiceCLevel) == 0;
        default:
            return false;
    }
}

bool WindowCommands::enabled(const WindowKind& kind) const {
    const auto service = [this](std::int32_t number) { return ports_.service ? ports_.service(number) : 0; };
    if (kind.id == 41261) return service(kServiceCLevel) == 1 && service(kServiceCallStack) == 1;
    // Without the facility to edit break points while running, the list
    // opens only while the target is stopped.
    if (kind.id == 41211 && service(kServiceBreakWhileRunning) == 0) return !(ports_.running && ports_.running());
    return !needsMissingService(kind);
}

void WindowCommands::open(const WindowKind& kind) {
    const std::string name(kind.errorName);
    if (needsMissingService(kind)) {
        if (ports_.beep) ports_.beep();
        return;
    }
    // With limit 0, a nonzero answer from activate ends the command and 0 goes on to create. With
    // limit 30, the thirtieth open window still gets made and the next request shows error 200.
    if (kind.limit == 0) {
        if (ports_.activate && ports_.activate(kind) != 0) return;
    } else if (ports_.count && ports_.count(kind) >= kind.limit) {
        if (ports_.showError) ports_.showError(kTooManyWindows, name);
        return;
    }
    const bool made = ports_.create && ports_.create(kind) != 0;
    if (!made && ports_.showError) ports_.showError(kCannotCreateWindowError, name);
}

void WindowCommands::addTo(CommandRouter& router) {
    for (const WindowKind& kind : kWindowKinds) {
        router.add(kind.id, {[this, &kind] { open(kind); }, [this, &kind] { return enabled(kind); }, {}});
    }
}

}  // namespace qel::host
