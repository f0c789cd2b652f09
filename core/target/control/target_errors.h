// Error numbers and event codes of target control.
#pragma once

#include <cstdint>

namespace qel::core::control {

namespace err {
// Gives the errors, events, run states and enumeration modes of target control their numbers, so
// that its sources agree on them. The err values go to errorState().raise(), while the event
// values go through TargetControl::raise() to the core's events. The two sets do not overlap in
// number, but they share the name kStopped, so the namespace has to be written out where both are
// in reach.
inline constexpr std::uint32_t kUnknownMode = 6600;
// setDebugData() raises this for an address above the top that IN1_Get_mcu_info(263) reports.
inline constexpr std::uint32_t kAddressRange = 6601;
inline constexpr std::uint32_t kBreakLimit = 6603;
inline constexpr std::uint32_t kNoBreakpoint = 6604;
inline constexpr std::uint32_t kBadSize = 6605;
inline constexpr std::uint32_t kRegisterRange = 6608;
inline constexpr std::uint32_t kTargetRunning = 6609;
inline constexpr std::uint32_t kStartAboveEnd = 6610;
inline constexpr std::uint32_t kStopped = 6611;
inline constexpr std::uint32_t kCallStackEnd = 6612;
inline constexpr std::uint32_t kCountTooLarge = 6613;
inline constexpr std::uint32_t kOddCount = 6614;
inline constexpr std::uint32_t kUnknownRegister = 6616;
inline constexpr std::uint32_t kUnknownPort = 16005;
inline constexpr std::uint32_t kBadAddress = 16200;
inline constexpr std::uint32_t kBadBit = 16202;
inline constexpr std::uint32_t kBadData = 16204;
// Not limited to characters: TargetClock raises it for an unusable clock or cycle count, and
// setEmulation() for a null table.
inline constexpr std::uint32_t kBadCharacter = 16208;
inline constexpr std::uint32_t kBadMask = 16209;
inline constexpr std::uint32_t kBadPass = 16212;
inline constexpr std::uint32_t kOutsideTrace = 16223;
inline constexpr std::uint32_t kUndefinedData = 16231;
// The numbers are not in ascending order from here on, so search the whole list before adding one.
inline constexpr std::uint32_t kBrokenMonitorFile = 16205;
inline constexpr std::uint32_t kFirmwareFile = 16206;
inline constexpr std::uint32_t kFirmwareNewer = 16211;
inline constexpr std::uint32_t kRunningRefused = 16213;
inline constexpr std::uint32_t kFirmwareMismatch = 16220;
inline constexpr std::uint32_t kDownloadFailed = 16221;
inline constexpr std::uint32_t kNoTraceData = 16222;
inline constexpr std::uint32_t kNotSupported = 16252;
}  // namespace err

namespace event {
inline constexpr std::int32_t kStarted = 1001;
inline constexpr std::int32_t kStopped = 1002;
// Also raised by setWatchdog() when it turns the watchdog off, as that resets the target.
inline constexpr std::int32_t kReset = 1003;
inline constexpr std::int32_t kStepDone = 1004;
inline constexpr std::int32_t kOverDone = 1005;
inline constexpr std::int32_t kReturnDone = 1006;
inline constexpr std::int32_t kRegisterWritten = 1007;
inline constexpr std::int32_t kPcWritten = 1008;
inline constexpr std::int32_t kMemoryWritten = 1009;
inline constexpr std::int32_t kTraceAvailable = 1015;
inline constexpr std::int32_t kMapChanged = 1021;
inline constexpr std::int32_t kTransitionsChanged = 1027;
inline constexpr std::int32_t kEventsChanged = 1101;
inline constexpr std::int32_t kProtectionChanged = 1110;
// Out of numeric order as well: 1013 follows 1110.
inline constexpr std::int32_t kBreakpointsChanged = 1013;
inline constexpr std::int32_t kRamMonitorCleared = 1025;
inline constexpr std::int32_t kRamMonitorMoved = 1026;
inline constexpr std::int32_t kExit = 1028;
inline constexpr std::int32_t kBeforeGo = 1029;
inline constexpr std::int32_t kBeforeStep = 1030;
inline constexpr std::int32_t kBeforeOver = 1031;
inline constexpr std::int32_t kBeforeReturn = 1032;
}  // namespace event

// The run states reported to the host.
inline constexpr std::int32_t kRunning = 260;
// A state, not to be confused with the event 1002 or the error 6611, both called kStopped.
// RunControl starts out with this value as its reported state.
inline constexpr std::int32_t kStoppedState = 261;

// Modes of the enumerations: 258 starts again, anything else continues.
inline constexpr std::int32_t kFirst = 258;

}  // namespace qel::core::control
