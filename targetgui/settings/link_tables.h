// Port kinds of the link to the target and the serial speeds, as stored in
// [PARLEX] and passed to the core's IN1_Init.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel::targetgui {

enum PortKind : std::int32_t {
    kPortLan = 282,
    kPortSerial = 284,
    kPortParallel = 286,
    kPortParallel9801 = 287,
    kPortLptAuto = 288,
    kPortLptEpp = 289,
    kPortLptEcp = 290,
    kPortLptByte = 291,
    kPortLptNibble = 292,
    kPortUsb = 299,
};

// [PARLEX] IF.
enum LinkChoice : int { kLinkParallel = 0, kLinkSerial = 1, kLinkLan = 2, kLinkLpt = 3, kLinkUsb = 4 };

// The printer-port kinds by EPPTYPE 0..4; anything else is EPP.
inline constexpr std::array<std::int32_t, 5> kLptKinds{kPortLptAuto, kPortLptEpp, kPortLptEcp, kPortLptByte,
                                                      kPortLptNibble};
inline constexpr std::array<std::string_view, 5> kLptModes{"AUTO", "EPP", "ECP", "BYTE", "NIBBLE"};

// The character the core takes for a stored BAUDRATE 0..5; any other is "0".
inline constexpr std::array<char, 6> kSpeedCharacters{'0', '1', '4', 'E', 'F', 'G'};

// The speed list as the page shows it, each item with its BAUDRATE value.
struct SpeedItem {
    std::string_view text;
    int baudRate;
};
inline constexpr std::array<SpeedItem, 6> kSpeedItems{{
    {"1200", 5}, {"2400", 4}, {"4800", 3}, {"9600", 0}, {"19200", 1}, {"38400", 2},
}};

// Listed when the system has no serial device.
inline constexpr std::array<std::string_view, 4> kBuiltInPorts{"COM1", "COM2", "COM3", "COM4"};

inline constexpr std::array<std::string_view, 2> kLptAddresses{"378h", "278h"};
inline constexpr std::array<std::string_view, 1> kHostTypes{"IBM-PC/AT"};

}  // namespace qel::targetgui
