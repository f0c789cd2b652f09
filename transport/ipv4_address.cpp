/*
 * Turns a host string into an IPv4 address, trying it as a dotted literal before asking the
 * resolver.
 */
#include "transport/ipv4_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace qel::transport {

std::optional<in_addr> resolveIpv4(const char* host) {
    if (!host) return std::nullopt;
    in_addr address{};
    if (inet_pton(AF_INET, host, &address) == 1) return address;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    // Copied out before freeaddrinfo, which frees the list it points into.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return address;
}

}  // namespace qel::transport
