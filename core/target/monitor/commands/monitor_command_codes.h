// The monitor's command codes: two characters, the first in the high byte.
#pragma once

#include <cstdint>

namespace qel::core::monitor::code {

// Packs a two-character literal into one number. The parameter type accepts only arrays of three
// characters, two plus the terminating zero, so a literal of another length does not compile. The
// characters themselves are packed, not the number they spell: "41" gives 0x3431, not 0x41. The
// casts to unsigned char keep a negative char from spreading its sign into the high byte.
constexpr std::uint16_t make(const char (&text)[3]) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(text[0]) << 8) |
                                      static_cast<unsigned char>(text[1]));
}

// Run control
inline constexpr std::uint16_t kGo = make("30");
inline constexpr std::uint16_t kGoProgramBreak = make("32");
inline constexpr std::uint16_t kGoBreak = make("33");
// The reply is reported as kRunStopped or kRunRunning, defined further down.
inline constexpr std::uint16_t kRunState = make("34");
inline constexpr std::uint16_t kStop = make("35");
inline constexpr std::uint16_t kStep = make("38");
// The leading zero is a character of its own: the value is 0x3037.
inline constexpr std::uint16_t kReset = make("07");
inline constexpr std::uint16_t kClear = make("08");
inline constexpr std::uint16_t kMapClear = make("09");
// Breakpoints
inline constexpr std::uint16_t kSoftwareBreak = make("20");
inline constexpr std::uint16_t kClearBreaks = make("21");
// Letters count by case: "2B" is 0x3242, while "2b" would be 0x3262, another code.
inline constexpr std::uint16_t kBreakMode = make("2B");
inline constexpr std::uint16_t kHardwareBreak = make("2C");
// Memory
inline constexpr std::uint16_t kDump = make("41");
// Parameters in order: address (6 digits), count (4), access character, value (4).
inline constexpr std::uint16_t kFill = make("42");
// Source and destination take six digits each and come before the four-digit count.
inline constexpr std::uint16_t kMove = make("43");
inline constexpr std::uint16_t kProgramDownload = make("0B");
inline constexpr std::uint16_t kMonitorDownload = make("04");
// One code serves both directions: a write adds a six-digit address, a read sends no parameter.
inline constexpr std::uint16_t kResetVector = make("1F");
// Also used for reading and writing. Only a write carries parameters: bank, mode, then a value and
// an attribute for each area.
inline constexpr std::uint16_t kEmulationMemory = make("15");
// Answers a single character.
inline constexpr std::uint16_t kEmulationMemorySize = make("F1");
// Registers, MCU and monitor
inline constexpr std::uint16_t kRegisters = make("40");
// The value is 0x3030, not zero. decodeConfig takes the reply apart, 36 characters after the state
// character.
inline constexpr std::uint16_t kConfiguration = make("00");
inline constexpr std::uint16_t kBaudRate = make("01");
inline constexpr std::uint16_t kMcuDescription = make("02");
inline constexpr std::uint16_t kSelfCheck = make("03");
inline constexpr std::uint16_t kDebugMonitor = make("06");
inline constexpr std::uint16_t kLanSettings = make("0D");
// The order of the characters matters: "0F" is 0x3046, whereas "F0" would be 0x4630.
inline constexpr std::uint16_t kTargetStatus = make("0F");
inline constexpr std::uint16_t kWatchdog = make("18");
inline constexpr std::uint16_t kClock = make("D0");
inline constexpr std::uint16_t kMcuStatus = make("D1");
inline constexpr std::uint16_t kMapSet = make("C0");
inline constexpr std::uint16_t kMapGet = make("C1");
// Protection
inline constexpr std::uint16_t kProtect = make("29");
inline constexpr std::uint16_t kProtectGet = make("2A");
inline constexpr std::uint16_t kProtectBase = make("2D");
// Events and state transitions
inline constexpr std::uint16_t kEvent = make("10");
inline constexpr std::uint16_t kProcessId = make("11");
inline constexpr std::uint16_t kEventProcessId = make("12");
inline constexpr std::uint16_t kEventBreakLogic = make("24");
inline constexpr std::uint16_t kEventBreakPattern = make("25");
inline constexpr std::uint16_t kEventBreakTransitionReset = make("26");
inline constexpr std::uint16_t kEventBreakTransitions = make("27");
inline constexpr std::uint16_t kTraceLogic = make("71");
inline constexpr std::uint16_t kTracePattern = make("72");
inline constexpr std::uint16_t kTraceTransitionReset = make("73");
inline constexpr std::uint16_t kTraceTransitions = make("74");
// Trace
inline constexpr std::uint16_t kTraceClock = make("70");
inline constexpr std::uint16_t kTraceMode = make("75");
inline constexpr std::uint16_t kTraceRead = make("77");
// Source of the FirstCycle and LastCycle words in MonitorState.
inline constexpr std::uint16_t kTraceCycles = make("78");
inline constexpr std::uint16_t kTraceStop = make("7A");
inline constexpr std::uint16_t kTraceRestart = make("7B");
inline constexpr std::uint16_t kTraceClear = make("7C");
inline constexpr std::uint16_t kTraceWriteCondition = make("7D");
// Coverage
inline constexpr std::uint16_t kCoverageCount = make("B0");
inline constexpr std::uint16_t kCoverageMode = make("B1");
inline constexpr std::uint16_t kCoverageRead = make("B2");
inline constexpr std::uint16_t kCoverageWrite = make("B3");
inline constexpr std::uint16_t kCoverageClear = make("B6");
// Performance measurement
inline constexpr std::uint16_t kPerfMode = make("80");
// The selector comes first in both directions; how many characters follow on a write depends on
// the event's own fields.
inline constexpr std::uint16_t kPerfEvent = make("81");
inline constexpr std::uint16_t kPerfStart = make("82");
// Sends a selector and answers a four-digit number.
inline constexpr std::uint16_t kPerfCount = make("84");
// Sends the selector, a fixed "1", then the first index and the number of values, four digits
// each.
inline constexpr std::uint16_t kPerfData = make("85");
// Takes no parameter and answers one value of ten characters, eight for the high part and two for
// the low part.
inline constexpr std::uint16_t kMeasuredTime = make("A0");
// Answers three such values, then an eight-digit count.
inline constexpr std::uint16_t kMeasuredPeriods = make("A1");
// The selector is left out when it is "4".
inline constexpr std::uint16_t kMeasureClear = make("A2");
// RAM monitor
inline constexpr std::uint16_t kRamMonitorBase = make("50");
inline constexpr std::uint16_t kRamMonitorArea = make("51");
inline constexpr std::uint16_t kRamMonitorClear = make("52");
inline constexpr std::uint16_t kRamMonitorData = make("53");

}  // namespace qel::core::monitor::code

namespace qel::core::monitor {

// Event codes the commands raise.
inline constexpr std::int32_t kEventRunStarted = 1014;
inline constexpr std::int32_t kEventTraceAvailable = 1015;
inline constexpr std::int32_t kEventTracePassed = 1016;

// Run states reported by "34".
inline constexpr std::int32_t kRunStopped = 259;
// The run states 259 and 260 lie between the download modes 256 to 258 and 263 to 267, so a number
// stands for one or the other, never both.
inline constexpr std::int32_t kRunRunning = 260;

// Modes of the download commands.
inline constexpr std::int32_t kDownloadBegin = 256;
inline constexpr std::int32_t kDownloadRecord = 257;
inline constexpr std::int32_t kDownloadEnd = 258;
inline constexpr std::int32_t kBurstOpenFrame = 263;
inline constexpr std::int32_t kBurstEarlyFlush = 264;
inline constexpr std::int32_t kPackedReset = 265;
inline constexpr std::int32_t kPackedRecords = 266;
inline constexpr std::int32_t kPackedFinish = 267;

// The error of a command code the monitor cannot execute.
inline constexpr std::uint32_t kErrNotSupported = 16252;

}  // namespace qel::core::monitor
