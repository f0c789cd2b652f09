#pragma once
// The commands this monitor executes. Codes not listed (the trace, event,
// protection, coverage, measurement and real-time RAM-monitor commands of
// high-function targets) are answered as unexecutable. Clearing the trace is
// accepted, as there is none: the host clears it while connecting.

#include <array>
#include <optional>
#include <string_view>

namespace qel::sim {

enum class CommandId {
    Configuration, Baud, McuDescription, SelfCheck, MonitorDownload, DebugSetup,
    Reset, Clear, MapClear, ProgramDownload, LanSettings, Status, EmulationMemory,
    ResetVector, Watchdog, Breakpoint, ClearBreakpoints, BreakMode, Go, GoTemporary,
    GoBreakpoints, RunState, Stop, Step, Registers, Dump, Fill, Move, Clock,
    McuStatus, MapSet, MapGet, EmulationSize, TraceClear,
};

struct CommandRow {
    std::string_view code;
    CommandId id;
};

inline constexpr std::array<CommandRow, 34> kCommandTable{{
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
}};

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
}  // namespace state

}  // namespace qel::sim
