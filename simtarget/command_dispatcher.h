#pragma once
// Executes one monitor request and builds its reply frame. The caller holds
// the run-control lock for the duration of handle().

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "simtarget/bus_units.h"
#include "simtarget/firmware_identity.h"
#include "simtarget/hex_text.h"
#include "simtarget/monitor_command_table.h"
#include "simtarget/monitor_request.h"
#include "simtarget/register_file.h"
#include "simtarget/run_control.h"
#include "simtarget/target_memory.h"

namespace qel::sim {

// What "00" reports. The version changes when a monitor download completes.
struct MonitorIdentity {
    char kind = 'F';
    uint8_t kindId = 0x0F;
    FirmwareVersion version = kShippedVersion;
};

class MonitorDispatcher {
public:
    // `units` watch the bus of an emulator board (or the trace of a kind-"A"
    // board); null on other boards.
    MonitorDispatcher(RunControl& run, TargetMemory& memory, RegisterFile& registers,
                      MonitorIdentity identity, BusUnits* units = nullptr);

    std::string handle(const MonitorRequest& request);

    const MonitorIdentity& identity() const { return identity_; }
    // The program counter after a reset: the "1F" setting, else the vector.
    uint32_t resetVector() const;

private:
    std::string command(CommandId id, std::string_view code, FieldReader args, std::string_view argText);
    std::string download(const MonitorRequest& request);
    bool emulator() const { return identity_.kind == '2' || identity_.kind == '3' || identity_.kind == '4'; }

    // Emulator and trace commands (high_function_commands.cpp).
    std::string emulatorCommand(CommandId id, std::string_view code, FieldReader args, std::string_view argText);
    std::string traceCommand(CommandId id, std::string_view code, FieldReader args, std::string_view argText);
    std::string traceRead(FieldReader args);
    std::string measureCommand(CommandId id, FieldReader args, std::string_view argText);

    std::string runState() const;
    std::string stop();
    std::string registers(FieldReader args);
    std::string dump(FieldReader args);
    std::string fill(FieldReader args);
    std::string move(FieldReader args);
    std::string breakpoint(FieldReader args);
    std::string emulationMemory(FieldReader args);
    std::string setting(std::string_view code, std::string_view argText, bool valid);

    RunControl& run_;
    TargetMemory& memory_;
    RegisterFile& registers_;
    MonitorIdentity identity_;
    BusUnits* units_;

    // Settings the host writes and reads back unchanged, by command code.
    std::map<std::string, std::string, std::less<>> settings_;
    std::map<char, char> mapAttributes_;
    std::optional<uint32_t> resetVectorSetting_;
    // The head of the firmware image of the running monitor download:
    // version (three bytes) and kind identifier.
    std::string firmwareHead_;
};

}  // namespace qel::sim
