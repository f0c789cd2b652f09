// Registers, MCU description, monitor set-up, status and protection commands.
#pragma once

#include "core/target/monitor/monitor_context.h"

#include <array>
#include <span>

namespace qel::core::monitor {

// The MCU description record: six fixed words, then in word 6 the number of
// further words that follow from word 7.
inline constexpr std::size_t kMcuDescriptionWords = 72;
inline constexpr std::size_t kMcuFixedWords = 6;

struct DebugMonitorSetup {
    std::array<std::uint32_t, 9> words{};  // h6 word 0, then words 1 to 8
    std::uint32_t value16 = 0;
    char character = '0';
    std::uint32_t last = 0;
};

struct LanSettings {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    std::uint32_t port = 0;
    std::uint32_t fourth = 0xFFFFFFFF;  // only kind "4" monitors carry it
};

class TargetCommands {
public:
    explicit TargetCommands(MonitorContext& context) : m_(context) {}

    // "40": a write sends the register number and the value with `digits`
    // digits; a read fills one value per entry of `digits`.
    CommandResult registers(char rw, std::int32_t number, std::uint32_t value, std::int32_t digits,
                            std::span<std::uint32_t> values, std::span<const std::int32_t> readDigits);
    CommandResult baudRate(char a, char b);                                            // "01"
    CommandResult mcuDescription(std::span<std::int32_t, kMcuDescriptionWords> words, char rw);  // "02"
    // "03": a zero character, with the connection error, when no link is open.
    CommandResult selfCheck(std::int32_t& result);
    CommandResult debugMonitor(DebugMonitorSetup& setup, char rw);                     // "06"
    CommandResult lanSettings(LanSettings& settings, char rw);                         // "0D"
    CommandResult targetStatus(char& status);                                          // "0F"
    CommandResult watchdog(char& mode, std::uint32_t& address, char rw);               // "18"
    CommandResult clock(char& a, char& b, char rw);                                    // "D0"
    CommandResult mcuStatus(std::array<std::int32_t, 5>& bits);                        // "D1"
    CommandResult mapSet(char area, char attribute);                                   // "C0"
    CommandResult mapGet(char area, char& attribute);                                  // "C1"
    CommandResult protect(char attribute, char c, std::uint32_t start, std::uint32_t end);  // "29"
    CommandResult protectGet(std::uint32_t address, std::uint32_t& end, char& attribute);   // "2A"
    CommandResult protectBase(std::int32_t& base, char rw);                                 // "2D"

private:
    MonitorContext& m_;
    // Extra MCU words of the last write: the read reply carries as many.
    std::int32_t mcuExtraWords_ = 0;
};

}  // namespace qel::core::monitor
