// Host names and dotted addresses to IPv4 addresses, for the network links.
#pragma once

#include <netinet/in.h>

#include <optional>

namespace qel::transport {

// A dotted address as it stands, else the first IPv4 address of the name.
std::optional<in_addr> resolveIpv4(const char* host);

}  // namespace qel::transport
