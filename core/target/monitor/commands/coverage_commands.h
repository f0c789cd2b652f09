// Coverage commands: area count, mode, and the run-length coded read and write.
#pragma once

#include "core/target/monitor/monitor_context.h"

#include <optional>
#include <span>

namespace qel::core::monitor {

class CoverageCommands {
public:
    explicit CoverageCommands(MonitorContext& context) : m_(context) {}

    CommandResult count(std::uint32_t start, std::uint32_t end, std::int32_t& result);  // "B0"
    CommandResult mode(char& c, std::int32_t& value, char rw);                          // "B1"
    // "B2": `destination` holds bits / 8 bytes.
    CommandResult read(std::uint32_t address, std::int32_t bits, std::span<std::uint8_t> destination);
    // "B2" stored as it travels (still coded); nullopt on failure.
    std::optional<std::size_t> readRaw(std::uint32_t address, std::int32_t bits,
                                       std::span<std::uint8_t> destination);
    CommandResult write(std::uint32_t address, std::span<const std::uint8_t> data);     // "B3"
    CommandResult writeRaw(std::uint32_t address, std::span<const std::uint8_t> coded);
    CommandResult clear();                                                              // "B6"

private:
    void beginRead(std::uint32_t address, std::int32_t bits);
    CommandResult sendCoded(std::uint32_t address, std::span<const std::uint8_t> coded, bool trailer);

    MonitorContext& m_;
};

}  // namespace qel::core::monitor
