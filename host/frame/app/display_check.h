// Whether the desktop has a window system to show itself on. Qt aborts a
// program whose display it cannot open; the desktop says instead that it
// found none and how else to run, and ends with status 1.
#pragma once

#include "platform/portable_types.h"

#include <optional>
#include <string>

namespace qel::host {

// Why there is no display for the platform Qt would start (named by
// -platform or QT_QPA_PLATFORM, else the window system's): nothing when one
// is named, or the platform needs none (offscreen, vnc...).
QEL_EXPORT std::optional<std::string> missingDisplay(int argc, char** argv);

// What a start without a display says, after "start-up failed: ".
QEL_EXPORT std::string noDisplayMessage(const std::string& reason);

// While it lives, a display that is named but cannot be opened ends the
// program with that message and status 1, not with Qt's abort; a platform
// named (by -platform or QT_QPA_PLATFORM) that the toolkit does not have is
// named instead, with the ones it has.
class QEL_EXPORT DisplayFailureGuard {
public:
    DisplayFailureGuard(int argc, char** argv);
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};

}  // namespace qel::host
