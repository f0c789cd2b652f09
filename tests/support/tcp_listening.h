// Whether a local TCP port has a listening socket, read from the kernel's
// socket table so that looking opens no connection (a server taking one
// client at a time would count it as one).
#pragma once

#include <chrono>

namespace qel::test {

bool tcpListening(int port);
// The bytes that wait, received and not yet read, in the connections
// accepted on a local port: what a peer sent that the server (a process
// held still, say) has not taken.
long tcpReceiveQueue(int port);
// Waits, up to the limit, for the port to listen (again).
bool waitTcpListening(int port, std::chrono::milliseconds limit);

}  // namespace qel::test
