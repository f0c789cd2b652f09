// Real-time RAM monitor commands.
#pragma once

#include "core/target/monitor/monitor_context.h"

#include <span>

namespace qel::core::monitor {

class RamMonitorCommands {
public:
    explicit RamMonitorCommands(MonitorContext& context) : m_(context) {}

    CommandResult base(std::uint32_t& address, char rw);                        // "50"
    CommandResult area(std::int32_t& offset, std::int32_t& length, char rw);    // "51"
    CommandResult clear();                                                      // "52"
    // "53": `data` and `attributes` each hold the length set or read by "51".
    CommandResult data(std::span<std::uint8_t> data, std::span<std::uint8_t> attributes);

    std::int32_t length() const { return length_; }

private:
    MonitorContext& m_;
    // Bytes each "53" answers: the length of the last "51".
    std::int32_t length_ = 0;
};

}  // namespace qel::core::monitor
