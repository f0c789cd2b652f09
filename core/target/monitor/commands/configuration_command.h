// Command "00": the monitor's configuration, and for kind "A" the firmware
// file named by the firmware-information file next to the program.
#pragma once

#include "core/target/monitor/monitor_context.h"

#include <string>

namespace qel::core::monitor {

class ConfigurationCommand {
public:
    explicit ConfigurationCommand(MonitorContext& context) : m_(context) {}

    // Fills MonitorConfig and the target kind of MonitorState.
    CommandResult read();

    // Looks the firmware up in the firmware-information file; on failure the
    // firmware name is empty and the current error says why.
    bool lookUpFirmware(std::uint32_t kindIdentifier, std::uint32_t identifierDigit,
                        std::uint32_t key);

    // The firmware name of the last successful look-up; empty after a failed one.
    const std::string& firmwareName() const { return firmwareName_; }

private:
    std::string programPath() const;

    MonitorContext& m_;
    std::string firmwareName_;
};

}  // namespace qel::core::monitor
