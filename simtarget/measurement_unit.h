#pragma once
// Four measurement channels, each timing the bus cycles from a start event
// to an end event (events 0-5 of the event-break block): how often, the
// shortest, the longest, the total, and every measured value in turn.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::sim {

class MeasurementUnit {
public:
    static constexpr int kChannels = 4;
    static constexpr std::size_t kHistory = 8192;

    struct Channel {
        std::string setting = "1";  // the "81" fields as written
        std::optional<int> startEvent;
        std::optional<int> endEvent;
        std::optional<uint64_t> startedAt;
        uint32_t count = 0;
        uint64_t minimum = 0;
        uint64_t maximum = 0;
        uint64_t total = 0;
        std::vector<uint64_t> history;
    };

    bool configure(int channel, std::string_view fields);
    Channel& channel(int n) { return channels_[static_cast<std::size_t>(n)]; }
    void clear(int n);
    void clearAll();
    // Events matched by an instruction that ended at bus time `now`.
    void observe(uint32_t matched, uint64_t now);

    std::string mode = "0";

private:
    std::array<Channel, kChannels> channels_{};
};

}  // namespace qel::sim
