// Program and monitor downloads: binary frames of download records, and the
// packed program download that keeps every frame small enough for the
// monitor to take whole.
#pragma once

#include "core/target/monitor/monitor_context.h"

#include <span>

namespace qel::core::monitor {

class DownloadCommands {
public:
    // Record characters one packed frame may hold.
    static constexpr std::uint32_t kPackedFrameLimit = 2043;
    // Address, count and checksum characters of one record.
    static constexpr std::uint32_t kRecordOverhead = 12;

    explicit DownloadCommands(MonitorContext& context) : m_(context) {}

    CommandResult program(std::uint32_t address, std::span<const std::uint8_t> data, std::int32_t mode);
    CommandResult monitorProgram(std::uint32_t address, std::span<const std::uint8_t> data,
                                 std::int32_t mode);
    CommandResult monitorBurst(std::uint32_t address, std::span<const std::uint8_t> data,
                               std::int32_t mode, bool& flushed);

private:
    CommandResult begin(std::uint16_t code);
    CommandResult record(std::uint32_t address, std::span<const std::uint8_t> data);
    CommandResult end();
    CommandResult packed(std::uint32_t address, std::span<const std::uint8_t> data);
    CommandResult finishPacked();

    MonitorContext& m_;
    // Record characters in the open packed frame.
    std::uint32_t packedCount_ = 0;
    bool frameOpen_ = false;
};

}  // namespace qel::core::monitor
