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

// A stored serial port name the link may open: a /dev path of at most 255
// characters that does not climb with "..".
bool usablePortName(const std::string& name);

// The number a hexadecimal text starts with: blanks skipped, an optional
// "0x", digits up to the first other character; 0 without digits.
std::uint32_t hexPrefixValue(const std::string& text);

}  // namespace qel::targetgui
