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

    char program(std::uint32_t address, std::span<const std::uint8_t> data, std::int32_t mode);
    char monitorProgram(std::uint32_t address, std::span<const std::uint8_t> data,
                        std::int32_t mode);
    char monitorBurst(std::uint32_t address, std::span<const std::uint8_t> data,
                      std::int32_t mode, bool& flushed);

private:
    char begin(std::uint16_t code);
    char record(std::uint32_t address, std::span<const std::uint8_t> data);
    char end();
    char packed(std::uint32_t address, std::span<const std::uint8_t> data);
    char finishPacked();

    MonitorContext& m_;
    // Record characters in the open packed frame.
    std::uint32_t packedCount_ = 0;
    bool frameOpen_ = false;
};

}  // namespace qel::core::monitor
