// Reply state characters of the monitor and the error number each one raises.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qel::core::monitor {

// A state character that is in none of the rows below.
inline constexpr std::uint32_t kErrUndefinedMonitorData = 16231;

struct MonitorStateError {
    char state;
    std::uint32_t error;
};

inline constexpr std::array<MonitorStateError, 49> kMonitorStateErrors{{
    {'1', 16214}, {'2', 16232}, {'3', 16233}, {'4', 16234}, {'5', 16235},
    {'6', 16236}, {'7', 16237}, {'8', 16230}, {'9', 16238}, {'A', 16239},
    {'B', 16240}, {'C', 16215}, {'D', 16216}, {'E', 16241}, {'F', 16242},
    {'G', 16243}, {'H', 16244}, {'I', 16245}, {'J', 16246}, {'K', 16217},
    {'L', 16247}, {'M', 16248}, {'N', 16249}, {'O', 16218}, {'P', 16224},
    {'Q', 16252}, {'R', 16253}, {'S', 16254}, {'T', 16255}, {'U', 16256},
    {'V', 16257}, {'W', 16258}, {'X', 16259}, {'Y', 16260}, {'Z', 16347},
    {'a', 16262}, {'b', 16263}, {'c', 16264}, {'d', 16265}, {'e', 16266},
    {'f', 16267}, {'g', 16348}, {'j', 16351}, {'k', 16352}, {'l', 16353},
    {'m', 16354}, {'n', 16355}, {'o', 16356}, {'q', 16358},
}};

// The error a state raises; nullopt for the two states that raise none
// ("0" success and "p") and for characters outside the table.
constexpr std::optional<std::uint32_t> errorForState(char state) {
    for (const auto& row : kMonitorStateErrors)
        if (row.state == state) return row.error;
    return std::nullopt;
}

constexpr bool isQuietState(char state) { return state == '0' || state == 'p'; }

}  // namespace qel::core::monitor
