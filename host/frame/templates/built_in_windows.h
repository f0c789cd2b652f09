// The classes of the built-in window kinds. Each kind's code, compiled into
// the frame library, names its frame and view classes once with a static
// BuiltInWindowRegistration; the application makes one template per
// registered kind at start-up, before the main window exists, in the order
// of the kinds' table.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <vector>

struct QMetaObject;

namespace qel::host {

struct BuiltInWindow {
    // The kind's command (kWindowKinds).
    std::uint32_t windowId = 0;
    unsigned resourceId = 0;
    const QMetaObject* frameClass = nullptr;
    const QMetaObject* viewClass = nullptr;
};

// Every kind registered so far; a later registration of an id replaces an
// earlier one.
QEL_EXPORT std::vector<BuiltInWindow>& builtInWindows();
QEL_EXPORT void registerBuiltInWindow(const BuiltInWindow& window);
// Takes a kind off the list again (tests that register a kind of their own).
QEL_EXPORT void unregisterBuiltInWindow(std::uint32_t windowId);

// For a namespace-scope object in the kind's source file:
//   const qel::host::BuiltInWindowRegistration registration{
//       {41256, 119, &CWatchWnd::staticMetaObject, &CWatchView::staticMetaObject}};
struct BuiltInWindowRegistration {
    explicit BuiltInWindowRegistration(const BuiltInWindow& window) { registerBuiltInWindow(window); }
};

}  // namespace qel::host
