/*
 * Maps the two-character code of a request to a CommandId and sorts the ids into plain, emulator
 * and trace groups. findCommand looks a code up in kCommandTable; isEmulatorCommand and
 * isTraceCommand then place the id by its position in the enum, so the order of CommandId is part
 * of the logic while the order of the table rows is not. Everything is constexpr and holds no
 * changing state. The characters in the state namespace are the result codes that replies carry.
 */
#pragma once
// The commands this monitor executes. Codes not listed (coverage and the
// real-time RAM monitor) are answered as unexecutable, and so are the trace
// commands on boards without a trace and the event, protection and
// measurement commands on boards that are no emulator. Clearing the trace is
// accepted everywhere: the host clears it while connecting.

#include <array>
#include <optional>
#include <string_view>

namespace qel::sim {

// The group tests compare positions, so a new emulator command must go between Event and
// MeasureClear and a new trace command after TraceClock. TraceClear stands before Event, where
// neither test claims it, so "7C" counts as a plain command on every board.
enum class CommandId {
    Configuration, Baud, McuDescription, SelfCheck, MonitorDownload, DebugSetup,
    Reset, Clear, MapClear, ProgramDownload, LanSettings, Status, EmulationMemory,
    ResetVector, Watchdog, Breakpoint, ClearBreakpoints, BreakMode, Go, GoTemporary,
    GoBreakpoints, RunState, Stop, Step, Registers, Dump, Fill, Move, Clock,
    McuStatus, MapSet, MapGet, EmulationSize, TraceClear,
    // Emulator boards.
    Event, ProcessId, EventProcessId, Logic, Pattern, TableReset, Table, Protect, ProtectRead,
    HardwareBreak, ProtectBase, Measure, MeasureEvent, MeasureStart, MeasureCount, MeasureData,
    MeasuredTime, MeasuredPeriods, MeasureClear,
    // Boards with a trace.
    TraceClock, TraceMode, TraceRead, TraceCycles, TraceStop, TraceRestart, TraceCondition,
};

struct CommandRow {
    std::string_view code;
    CommandId id;
};

// The size must match the rows: one row too many does not compile, and one too few leaves an empty
// code mapped to Configuration, the enum's zero value. Several codes may share an id, as "24" and
// "71" both give Logic, which makes "71" an emulator command although its neighbour "70" is a
// trace command.
inline constexpr std::array<CommandRow, 64> kCommandTable{{
    {"00", CommandId::Configuration},   {"01", CommandId::Baud},
    {"02", CommandId::McuDescription},  {"03", CommandId::SelfCheck},
    {"04", CommandId::MonitorDownload}, {"06", CommandId::DebugSetup},
    {"07", CommandId::Reset},           {"08", CommandId::Clear},
    {"09", CommandId::MapClear},        {"0B", CommandId::ProgramDownload},
    {"0D", CommandId::LanSettings},     {"0F", CommandId::Status},
    {"15", CommandId::EmulationMemory}, {"18", CommandId::Watchdog},
    {"1F", CommandId::ResetVector},     {"20", CommandId::Breakpoint},
    {"21", CommandId::ClearBreakpoints},{"2B", CommandId::BreakMode},
    {"30", CommandId::Go},              {"32", CommandId::GoTemporary},
    {"33", CommandId::GoBreakpoints},   {"34", CommandId::RunState},
    {"35", CommandId::Stop},            {"38", CommandId::Step},
    {"40", CommandId::Registers},       {"41", CommandId::Dump},
    {"42", CommandId::Fill},            {"43", CommandId::Move},            {"7C", CommandId::TraceClear},
    {"D0", CommandId::Clock},           {"D1", CommandId::McuStatus},
    {"C0", CommandId::MapSet},          {"C1", CommandId::MapGet},
    {"F1", CommandId::EmulationSize},
    {"10", CommandId::Event},           {"11", CommandId::ProcessId},
    {"12", CommandId::EventProcessId},  {"24", CommandId::Logic},
    {"25", CommandId::Pattern},         {"26", CommandId::TableReset},
    {"27", CommandId::Table},           {"29", CommandId::Protect},
    {"2A", CommandId::ProtectRead},     {"2C", CommandId::HardwareBreak},
    {"2D", CommandId::ProtectBase},     {"71", CommandId::Logic},
    {"72", CommandId::Pattern},         {"73", CommandId::TableReset},
    {"74", CommandId::Table},           {"80", CommandId::Measure},
    {"81", CommandId::MeasureEvent},    {"82", CommandId::MeasureStart},
    {"84", CommandId::MeasureCount},    {"85", CommandId::MeasureData},
    {"A0", CommandId::MeasuredTime},    {"A1", CommandId::MeasuredPeriods},
    {"A2", CommandId::MeasureClear},    {"70", CommandId::TraceClock},
    {"75", CommandId::TraceMode},       {"77", CommandId::TraceRead},
    {"78", CommandId::TraceCycles},     {"7A", CommandId::TraceStop},
    {"7B", CommandId::TraceRestart},    {"7D", CommandId::TraceCondition},
}};

// TraceClock itself is excluded here and included below, so no id can belong to both groups.
constexpr bool isEmulatorCommand(CommandId id) { return id >= CommandId::Event && id < CommandId::TraceClock; }
constexpr bool isTraceCommand(CommandId id) { return id >= CommandId::TraceClock; }

// Exact, case-sensitive match over the whole text: "0B" is found, "0b" and "0B1" are not, so the
// caller must pass the code without its arguments.
constexpr std::optional<CommandId> findCommand(std::string_view code) {
    for (const auto& row : kCommandTable)
        if (row.code == code) return row.id;
    return std::nullopt;
}

// Reply states this monitor sends.
namespace state {
inline constexpr char Ok = '0';
inline constexpr char ChecksumError = '2';
inline constexpr char Running = '4';
inline constexpr char ArgumentError = '8';
inline constexpr char TooManyPoints = 'G';
inline constexpr char BreakNotSet = 'H';
inline constexpr char Unexecutable = 'Q';
inline constexpr char AreaRefused = 'o';
inline constexpr char BreakpointsRemoved = 'f';
}  // namespace state

}  // namespace qel::sim
