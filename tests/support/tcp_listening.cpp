#include "tests/support/tcp_listening.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace qel::test {

bool tcpListening(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char local[16];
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

long tcpReceiveQueue(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char local[16];
    std::snprintf(local, sizeof local, ":%04X", port);
    long waiting = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues;
        fields >> slot >> address >> remote >> state >> queues;
        // State 01 is ESTABLISHED; the queues are "tx:rx" in hexadecimal.
        const auto colon = queues.find(':');
        if (!address.ends_with(local) || state != "01" || colon == std::string::npos) continue;
        waiting += std::strtol(queues.c_str() + colon + 1, nullptr, 16);
    }
    return waiting;
}

bool waitTcpListening(int port, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!tcpListening(port)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qel::test
