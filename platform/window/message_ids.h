// The message numbers that travel between our deliverables. They keep the
// values other programs and stored data know them by.
#pragma once

#include "platform/window/window_message.h"

namespace qel::win {

// A timer became due; the first parameter is the timer's id, the second 0.
inline constexpr MessageId kTimerMessage = 0x0113;
// A system key went down (posted with both parameters 0 to wake hidden
// owned windows while the target runs).
inline constexpr MessageId kSysKeyDownMessage = 0x0104;
// The left button went up; the second parameter packs x (low 16 bits) and y.
inline constexpr MessageId kLeftButtonUpMessage = 0x0202;
// Another program hands data over (the IDE link).
inline constexpr MessageId kCopyDataMessage = 0x004A;
// Asks a window to refresh the enabled state of its commands; first
// parameter 1 disables commands without a handler.
inline constexpr MessageId kCommandUpdateMessage = 0x0363;

// Asks a window to close as its close button would.
inline constexpr MessageId kCloseMessage = 0x0010;

// First number free for the system's own messages.
inline constexpr MessageId kUserMessage = 0x0400;
// The core's report of a change of target or display state: first parameter
// kTargetEventWParam, second parameter the event code.
inline constexpr MessageId kTargetEventMessage = kUserMessage + 0x101;
inline constexpr WParam kTargetEventWParam = 0x400;

}  // namespace qel::win
