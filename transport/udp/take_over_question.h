// The question shown when the LAN emulator is held by another front end.
#pragma once

#include "transport/udp/lan_datagram.h"

#include <string>

namespace qel::transport {

inline constexpr const char* kTakeOverTitle = "Connection Check";

// Names the holder by its Ethernet address, its whole IPv4 address and its port.
std::string takeOverQuestion(const lan::QueryAnswer& answer);

// Beeps and asks; true only when the person answered OK. With nobody to ask
// the answer is Cancel: an emulator is never taken from its user silently.
bool agreeToTakeOver(const lan::QueryAnswer& answer);

}  // namespace qel::transport
