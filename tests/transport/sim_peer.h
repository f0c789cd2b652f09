// A small simulator side of the shared-memory link for the tests: it opens the
// mailboxes and events as the simulator program does, announces itself through
// the server state and serves blocks in one of a few behaviours.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace qel::testing {

enum class PeerMode {
    Echo,             // answers every block taken with the same bytes
    BlockSizes,       // answers every block taken with "<size>;"
    Stall,            // never takes a block
    TakeOneThenExit,  // takes one block and leaves without an answer
};

struct PeerOptions {
    PeerMode mode = PeerMode::Echo;
    std::string flood;  // put into the server-to-client mailbox at once
    std::chrono::milliseconds lifetime = std::chrono::seconds(10);
    std::function<void()> ready;  // called once the server state is ready
};

// Serves until a client has attached and detached again, or the lifetime
// ends; 0 on a normal end.
int runSimPeer(std::string_view simulatorName, const PeerOptions& options);

}  // namespace qel::testing
