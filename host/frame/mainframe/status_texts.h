// What the status panes say besides the frame's own texts: the core's
// measured time and break cause, and each pane's tip.
#pragma once

#include "host/frame/mainframe/status_panes.h"
#include "platform/portable_types.h"

#include <array>
#include <optional>
#include <string>

namespace qel::host {

struct CoreFunctions;

// The execution time of the last run as the core measured it; none when it
// measured none (then the time pane stays collapsed rather than showing a
// 0 that reads like a part of the link's text).
QEL_EXPORT std::optional<std::string> measuredTime(const CoreFunctions& core);
// The cause of the last stop; none when the core names none.
QEL_EXPORT std::optional<std::string> breakCause(const CoreFunctions& core);

// What each pane tells, shown as its tip.
inline constexpr std::array<const char*, kPaneCount> kPaneTips{
    "", "The link to the target", "The execution time of the last run", "The target's run state",
    "Why the target stopped", "The line and column of the editor's caret"};

}  // namespace qel::host
