#include "host/frame/templates/window_commands.h"

#include <strings.h>

namespace qel::host {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

int WindowCommands::CountOpenMDIChildFrame(std::string_view viewClass) const {
    int count = 0;
    if (!ports_.openViews) return 0;
    for (const OpenView& view : ports_.openViews()) count += sameIgnoringCase(view.viewClass, viewClass) ? 1 : 0;
    return count;
}

int WindowCommands::ActiveMDIChildFrame(std::string_view viewClass) const {
    if (!ports_.openViews) return 0;
    for (const OpenView& view : ports_.openViews()) {
        if (!sameIgnoringCase(view.viewClass, viewClass)) continue;
        if (view.activate) view.activate();
        return 1;
    }
    return 0;
}

int WindowCommands::QueryOpenWindow(const char* viewClass, int activate, void** found) const {
    if (!viewClass || !ports_.openViews) return 0;
    for (const OpenView& view : ports_.openViews()) {
        if (!sameIgnoringCase(view.viewClass, viewClass)) continue;
        if (activate != 0 && view.activate) view.activate();
        if (found) *found = view.view;
        return 1;
    }
    return 0;
}

void* WindowCommands::GetFrameWnd(const char* frameClass) const {
    if (!frameClass || !ports_.openViews) return nullptr;
    for (const OpenView& view : ports_.openViews()) {
        if (view.frameClass == frameClass) return view.frame;
    }
    return nullptr;
}

bool WindowCommands::needsMissingService(const WindowKind& kind) const {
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
    if (kind.limit == 0) {
        if (ActiveMDIChildFrame(kind.viewClass)) return;
    } else if (CountOpenMDIChildFrame(kind.viewClass) >= kind.limit) {
        if (ports_.showError) ports_.showError(kTooManyWindows, name);
        return;
    }
    if (!(ports_.create && ports_.create(kind)) && ports_.showError) ports_.showError(kCannotCreateWindowError, name);
}

void WindowCommands::addTo(CommandRouter& router) {
    for (const WindowKind& kind : kWindowKinds) {
        router.add(kind.id, {[this, &kind] { open(kind); }, [this, &kind] { return enabled(kind); }, {}});
    }
}

}  // namespace qel::host
