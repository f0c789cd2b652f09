/*
 * Keeps window pointers paired with their kind names in one flat list and counts the entries of a
 * kind by scanning it.
 */
#include "host/frame/views/open_window_kinds.h"

#include <algorithm>

namespace qel::host {

void OpenWindowKinds::add(const void* window, std::string kind) {
    // The old entry goes first, so a window added twice is listed once, under its latest kind.
    remove(window);
    windows_.emplace_back(window, std::move(kind));
}

void OpenWindowKinds::clear(const void* window) {
    for (auto& entry : windows_) {
        if (entry.first == window) entry.second.clear();
    }
}

void OpenWindowKinds::remove(const void* window) {
    std::erase_if(windows_, [window](const auto& entry) { return entry.first == window; });
}

int OpenWindowKinds::count(const std::string& kind) const {
    // Cleared entries hold an empty kind, so an empty name must not match them.
    if (kind.empty()) return 0;
    return int(std::count_if(windows_.begin(), windows_.end(),
                             [&kind](const auto& entry) { return entry.second == kind; }));
}

OpenWindowKinds& openWindowKinds() {
    static OpenWindowKinds kinds;
    return kinds;
}

}  // namespace qel::host
