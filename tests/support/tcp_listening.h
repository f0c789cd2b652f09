// Whether a local TCP port has a listening socket, read from the kernel's
// socket table so that looking opens no connection (a server taking one
// client at a time would count it as one).
#pragma once

#include <chrono>

namespace qel::test {

bool tcpListening(int port);
// A socket listening on a free port of 127.0.0.1 for one client at a time,
// and that port; -1 (the port 0) when none could be made.
int listenOnLoopback(int& port);
// The bytes that wait, received and not yet read, in the connections
// accepted on a local port: what a peer sent that the server (a process
// held still, say) has not taken; with a remote port, only in those to it.
long tcpReceiveQueue(int port, int remotePort = 0);
// Waits, up to the limit, for the port to listen (again).
bool waitTcpListening(int port, std::chrono::milliseconds limit);

}  // namespace qel::test
