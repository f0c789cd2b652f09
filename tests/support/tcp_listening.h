// Whether a local TCP port has a listening socket, read from the kernel's
// socket table so that looking opens no connection (a server taking one
// client at a time would count it as one).
#pragma once

#include <chrono>

namespace qel::test {

bool tcpListening(int port);
// Waits, up to the limit, for the port to listen (again).
bool waitTcpListening(int port, std::chrono::milliseconds limit);

}  // namespace qel::test
