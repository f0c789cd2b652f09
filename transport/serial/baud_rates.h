// The rates the serial link accepts, given as the baud rate divided by 10.
#pragma once

#include <array>
#include <optional>
#include <termios.h>

namespace qel::transport {

struct BaudRate {
    int number;     // baud / 10, as COM_Open receives it
    int baud;
    speed_t speed;  // the termios constant
};

inline constexpr std::array<BaudRate, 8> kBaudRates{{
    {120, 1200, B1200},
    {240, 2400, B2400},
    {480, 4800, B4800},
    {960, 9600, B9600},
    {1920, 19200, B19200},
    {3840, 38400, B38400},
    {5760, 57600, B57600},
    {11520, 115200, B115200},
}};

constexpr std::optional<BaudRate> baudRateForNumber(int number) {
    for (const auto& rate : kBaudRates)
        if (rate.number == number) return rate;
    return std::nullopt;
}

}  // namespace qel::transport
