// A tiny TCP peer on 127.0.0.1 that plays one scripted behaviour to the first
// client it accepts: the hostile and broken monitors a link must survive.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace qel::test {

struct PeerScript {
    // Sent once, right after the client connects.
    std::string greeting;
    // Then sent again and again until the client goes; empty sends nothing more.
    std::string repeat;
    // Pause between two repeats; zero streams as fast as the socket takes it.
    std::chrono::milliseconds pause{0};
    // Closes the connection after the greeting instead of staying.
    bool closeAfterGreeting = false;
    // How many times the repeat goes, then silence; 0 sends it without end.
    std::size_t repeats = 0;
};

class ScriptedTcpPeer {
public:
    explicit ScriptedTcpPeer(PeerScript script);
    ~ScriptedTcpPeer();
    ScriptedTcpPeer(const ScriptedTcpPeer&) = delete;
    ScriptedTcpPeer& operator=(const ScriptedTcpPeer&) = delete;

    // 0 when the listening socket could not be made.
    int port() const { return port_; }

private:
    void serve();

    PeerScript script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace qel::test
