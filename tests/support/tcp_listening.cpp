/*
 * Answers questions about local TCP ports by reading /proc/net/tcp, a text table with one IPv4
 * socket to a line and its numbers in hexadecimal. Each call reads the table afresh, so an answer
 * holds only for that moment and waiting means asking again. A table that cannot be opened reads
 * as no socket at all.
 */
#include "tests/support/tcp_listening.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qel::test {

bool tcpListening(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char local[16];
    // Port 8080 becomes ":1F90", the end of an address such as "0100007F:1F90"; the colon keeps
    // the match to the whole port field.
    std::snprintf(local, sizeof local, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        fields >> slot >> address >> remote >> state;
        // State 0A is LISTEN.
        if (address.ends_with(local) && state == "0A") return true;
    }
    return false;
}

long tcpReceiveQueue(int port, int remotePort) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char local[16];
    std::snprintf(local, sizeof local, ":%04X", port);
    char peer[16];
    std::snprintf(peer, sizeof peer, ":%04X", remotePort);
    long waiting = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues;
        fields >> slot >> address >> remote >> state >> queues;
        // State 01 is ESTABLISHED; the queues are "tx:rx" in hexadecimal.
        const auto colon = queues.find(':');
        if (!address.ends_with(local) || (remotePort != 0 && !remote.ends_with(peer)) || state != "01" ||
            colon == std::string::npos)
            continue;
        // Only the part after the colon counts: "00000000:0000001A" adds 26 bytes. Connections
        // that match are summed.
        waiting += std::strtol(queues.c_str() + colon + 1, nullptr, 16);
    }
    return waiting;
}

int listenOnLoopback(int& port) {
    port = 0;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // sin_port is still 0, so bind picks a free port; getsockname can tell which one only
    // afterwards.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

bool waitTcpListening(int port, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The table is read before the clock, so even a limit of 0 looks once.
    while (!tcpListening(port)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qel::test
