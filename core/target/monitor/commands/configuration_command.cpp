/*
 * Reads the monitor's configuration into the shared context and sorts the target into one of two
 * groups by its kind character. Kind 'A' takes a further step: three values from the decoded
 * configuration select an entry in the firmware-information file, whose path is derived from the
 * path of the running program. A kind 'A' monitor with no matching entry makes the whole read
 * fail, with the reason left in the shared error state.
 */
#include "core/target/monitor/commands/configuration_command.h"

#include "core/target/error_state.h"
#include "core/target/monitor/commands/firmware_info_file.h"
#include "core/target/monitor/commands/monitor_command_codes.h"

#include "platform/system/regular_file_stream.h"

#include <system_error>
#include <filesystem>

namespace qel::core::monitor {

CommandResult ConfigurationCommand::read() {
    m_.begin(code::kConfiguration);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    // Decoding waits for a good state, so a refused command does not overwrite the configuration
    // from an earlier read.
    decodeConfig(m_.config, [this] { return m_.take(); },
                 [this](int digits) { return m_.takeHex(digits); });
    const MonitorConfig& config = m_.config;
    auto& kindWord = m_.state[MonitorState::HighFunctionTarget];
    switch (config.kind()) {
    case '1':
    case 'F':
        kindWord = 0;
        break;
    case 'A':
        // Set before the look-up, so the word is 0 even when the look-up fails and read() returns
        // noReply.
        kindWord = 0;
        if (!lookUpFirmware(static_cast<std::uint32_t>(config.words[MonitorConfig::KindIdentifier]),
                            static_cast<std::uint32_t>(config.words[MonitorConfig::SecondGroupG3]),
                            static_cast<std::uint32_t>(config.firmwareKey())))
            return CommandResult::noReply();
        break;
    default:
        kindWord = 1;
        break;
    }
    return kAnsweredOk;
}

std::string ConfigurationCommand::programPath() const {
    if (m_.hooks.programPath) return m_.hooks.programPath();
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // An unreadable link gives an empty path, which lookUpFirmware still hands to
    // firmwareInfoPath; a failure shows up only when the resulting file cannot be opened.
    return error ? std::string() : path.string();
}

bool ConfigurationCommand::lookUpFirmware(std::uint32_t kindIdentifier,
                                          std::uint32_t identifierDigit, std::uint32_t key) {
    auto& errors = errorState();
    errors.setError(0);
    // An earlier name must not stand in for firmware this monitor did not name.
    firmwareName_.clear();
    const std::string path = firmwareInfoPath(programPath());
    system::RegularFileStream in(path);
    if (!in) {
        errors.setText(0, path);
        errors.setError(kErrFileNotFound);
        return false;
    }
    if (auto name = findFirmwareName(in, kindIdentifier, identifierDigit, key)) {
        firmwareName_ = std::move(*name);
        return true;
    }
    errors.setError(kErrNoFirmwareEntry);
    return false;
}

}  // namespace qel::core::monitor
