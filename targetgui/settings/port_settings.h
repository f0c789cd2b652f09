// The stored link settings turned into what the core's IN1_Init takes.
#pragma once

#include <cstdint>
#include <string>

namespace qel::targetgui {

struct PortSettings {
    std::int32_t kind = 0;
    std::string text;  // at most 255 characters
    std::uint32_t number = 0;
};

// Reads [PARLEX] of the initialisation file.
PortSettings ReadPortSettings();

// The second text IN1_Init takes: the serial speed character itself, for
// every other link the number in decimal.
std::string portNumberArgument(const PortSettings& settings);

// [PARLEX] BAUDRATE: the sheet shows it and the start-up connects at it,
// 38400 (2) when none is stored.
int storedSpeed();

// The number a hexadecimal text starts with: blanks skipped, an optional
// "0x", digits up to the first other character; 0 without digits.
std::uint32_t hexPrefixValue(const std::string& text);

}  // namespace qel::targetgui
