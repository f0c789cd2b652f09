// The RAM-monitor dialogs of the data windows without their windows: the
// eight colours of the "Access Color" dialog, the check of the "Sampling
// Period" dialog, and the text the "RAM Address" dialog hands back.
#pragma once

#include "host/frame/app/core_functions.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

struct RamMonitorColour {
    std::string_view name;
    std::uint32_t colour;  // 0x00BBGGRR
};
inline constexpr std::array<RamMonitorColour, 8> kRamMonitorColours{{
    {"Black", 0x000000},
    {"Blue", 0xFF0000},
    {"Green", 0x00FF00},
    {"Cyan", 0xFFFF00},
    {"Red", 0x0000FF},
    {"Magenta", 0xFF00FF},
    {"Yellow", 0x00FFFF},
    {"White", 0xFFFFFF},
}};
// The combo entry of a colour; none for a colour the combos do not offer.
std::optional<int> ramMonitorColourIndex(std::uint32_t colour);

// The six colours' labels, in member order.
inline constexpr std::array<std::string_view, 6> kAccessColourLabels{
    "READ text", "READ background", "WRITE text", "WRITE background", "NONE text", "NONE background"};

class RramSamplingCheck {
public:
    static constexpr std::int32_t kLowest = 10;
    static constexpr std::int32_t kHighest = 10000;

    // `show` displays an error (0: the core's current one) and gives its
    // kind; the kind 2 ends the dialog.
    RramSamplingCheck(const CoreFunctions& core, std::function<std::int32_t(int number)> show)
        : core_(core), show_(std::move(show)) {}

    std::string periodText(std::int32_t period) const { return std::to_string(period); }

    enum class Outcome { Accepted, StayOpen, CloseKeepingPeriod };
    struct Result {
        Outcome outcome = Outcome::StayOpen;
        std::int32_t period = 0;
    };
    Result accept(const std::string& text) const;

private:
    const CoreFunctions& core_;
    std::function<std::int32_t(int)> show_;
};

// The address text the RAM address dialog hands back: at most 255 bytes.
// A longer text is refused whole (error 1801), never cut, since a cut text
// is another expression and may end inside a character.
inline constexpr int kRamAddressTooLong = 1801;
std::optional<std::string> ramAddressText(std::string_view typed);

}  // namespace qel::host
