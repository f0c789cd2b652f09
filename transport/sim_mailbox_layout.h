// What the simulator link and the simulator program share: the names of the
// two mailboxes and four events per simulator, the mailbox layout and the
// handshake. Both sides include this header.
//
// Mailbox: a named shared-memory section of kMailboxSize bytes, words 32-bit
// little-endian, one per direction:
//   offset  0  lock word    0 free; a side takes it by changing 0 to 1
//                           atomically and gives it back by decrementing it
//   offset  4  server state read in the server-to-client mailbox:
//                           0 no simulator, -1 starting, any other value ready
//   offset  8  attach count number of clients that have the mailbox open
//                           (incremented at open, decremented at close)
//   offset 12  length       valid data bytes; 0 means empty
//   offset 16  data         kDataCapacity bytes
// The lock word guards length and data; nobody waits on an event holding it.
//
// Events (auto-reset: one set releases one wait; both sides re-check the
// mailbox after every wake, so a stray signal only costs a look):
//   send      set by the simulator when it has taken a client-to-server block
//             (after setting that mailbox's length to 0);
//   receive   set by the simulator when it has put data into the
//             server-to-client mailbox;
//   send1     set by the link when it has emptied the server-to-client mailbox;
//   receive1  set by the link when it has put a block into the
//             client-to-server mailbox.
//
// Starting: a client that finds server state 0 starts the program named by the
// simulator name (argv[0] is the name as the client was given it) and waits
// until the state is not 0; the simulator sets -1 while it starts, then its
// ready value (1), and sets 0 again before it exits.
//
// Blocks: the link sends at most kDataCapacity bytes at a time and waits for
// the simulator to take each block before the next. It reads any number of
// bytes from the server-to-client mailbox; what it leaves stays at the start of
// the data area; when it empties the mailbox it sets send1. The simulator
// takes a block only once its replies to the ones before have found room,
// so while the link waits for a block to be taken it empties the
// server-to-client mailbox into a store of its own, which its receives
// serve first.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qel::simlink {

static_assert(std::endian::native == std::endian::little,
              "the mailbox words are little-endian and used in place");

inline constexpr std::size_t kLockWordOffset = 0;
inline constexpr std::size_t kServerStateOffset = 4;
inline constexpr std::size_t kAttachCountOffset = 8;
inline constexpr std::size_t kLengthOffset = 12;
inline constexpr std::size_t kDataOffset = 16;
inline constexpr std::size_t kDataCapacity = 20480;
inline constexpr std::size_t kMailboxSize = kDataOffset + kDataCapacity;  // 20496

inline constexpr std::int32_t kServerAbsent = 0;
inline constexpr std::int32_t kServerStarting = -1;
inline constexpr std::int32_t kServerReady = 1;

struct SimulatorNames {
    std::string_view simulator;
    std::string_view clientToServer;
    std::string_view serverToClient;
    std::string_view sendEvent;
    std::string_view receiveEvent;
    std::string_view send1Event;
    std::string_view receive1Event;
};

inline constexpr std::array<SimulatorNames, 7> kSimulators{{
    {"SIMA", "A_MB_Client_To_Server", "A_MB_Server_To_Client", "PA_SEND", "PA_RECEIVE", "PA_SEND1", "PA_RECEIVE1"},
    {"SIMB", "B_MB_Client_To_Server", "B_MB_Server_To_Client", "PB_SEND", "PB_RECEIVE", "PB_SEND1", "PB_RECEIVE1"},
    {"SIMC", "C_MB_Client_To_Server", "C_MB_Server_To_Client", "PC_SEND", "PC_RECEIVE", "PC_SEND1", "PC_RECEIVE1"},
    {"SIMD", "D_MB_Client_To_Server", "D_MB_Server_To_Client", "VQ_SEND", "VQ_RECEIVE", "VQ_SEND1", "VQ_RECEIVE1"},
    {"SIME", "E_MB_Client_To_Server", "E_MB_Server_To_Client", "PE_SEND", "PE_RECEIVE", "PE_SEND1", "PE_RECEIVE1"},
    {"SIMF", "FX_MB_Client_To_Server", "FX_MB_Server_To_Client", "PF_SEND", "PF_RECEIVE", "PF_SEND1", "PF_RECEIVE1"},
    {"SIMG", "G_MB_Client_To_Server", "G_MB_Server_To_Client", "PG_SEND", "PG_RECEIVE", "PG_SEND1", "PG_RECEIVE1"},
}};

constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The simulator a name stands for, compared without regard to case; null
// for a name outside the table.
constexpr const SimulatorNames* findSimulator(std::string_view name) {
    for (const auto& sim : kSimulators)
        if (equalIgnoringCase(sim.simulator, name)) return &sim;
    return nullptr;
}

}  // namespace qel::simlink
