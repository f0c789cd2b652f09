/*
 * Keeps one process-wide list of window kinds. Registering erases an entry with the same window id
 * before appending, so an id is not listed twice and a kind registered again moves to the end.
 */
#include "host/frame/templates/built_in_windows.h"

#include <algorithm>

namespace qel::host {

std::vector<BuiltInWindow>& builtInWindows() {
    // Made on first use: registrations run during static initialisation.
    static std::vector<BuiltInWindow> windows;
    return windows;
}

void registerBuiltInWindow(const BuiltInWindow& window) {
    unregisterBuiltInWindow(window.windowId);
    builtInWindows().push_back(window);
}

void unregisterBuiltInWindow(std::uint32_t windowId) {
    auto& windows = builtInWindows();
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [windowId](const BuiltInWindow& w) { return w.windowId == windowId; }),
                  windows.end());
}

}  // namespace qel::host
