#pragma once
// A plain client of the simulator's TCP and pseudo-terminal links.

#include <cstddef>
#include <string>

namespace qel::sim::test {

// Connects to 127.0.0.1:port; -1 with errno set on failure.
int connectLocal(int port);
// Sends a request and reads until `replyBytes` bytes arrived (short time-out).
std::string exchange(int fd, const std::string& request, std::size_t replyBytes);

}  // namespace qel::sim::test
