// The simulator link (kind 3 with a text beginning "sim"): the client side of
// the shared-memory link to a simulator process on this machine, which it
// starts when none is running (names, layout and handshake in
// sim_mailbox_layout.h).
#pragma once

#include "platform/ipc/named_event.h"
#include "platform/ipc/named_semaphore.h"
#include "transport/sim/mailbox.h"
#include "transport/sim/simulator_launcher.h"
#include "transport/transport.h"

#include <optional>
#include <string>

namespace qel::transport {

class SimTransport final : public Transport {
public:
    SimTransport();
    explicit SimTransport(SimulatorLauncher launcher);
    ~SimTransport() override;

    // text: the simulator name ("SIMA" ... "SIMG", any case); number unused.
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    int Send(const char* data, int length) override;
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    // Every wait of the link (server start, lock word, a block not taken, an
    // answer not given) ends after this time-out.
    int SetTimeOut(int seconds) override;

private:
    bool waitForServer(const char* givenName, std::string_view canonicalName);
    int failOpen(std::int32_t error);
    // While a send waits for the simulator to take its block: moves what the
    // simulator put for us into taken_, so that a simulator that takes the
    // next block only once its reply is out goes on. Never waits for the
    // lock word; takes nothing past kMostTaken.
    void takeWhileSending();

    SimulatorLauncher launcher_;
    // client_: held from open to close. One simulator serves one client: a
    // second would take the first one's replies. The kernel lets go of it
    // when a client dies, so a crash never locks the next client out.
    std::optional<qel::ipc::NamedSemaphore> client_;
    // toServer_/fromServer_: the client-to-server and server-to-client
    // mailboxes, attached while open; none while closed.
    std::optional<Mailbox> toServer_;
    std::optional<Mailbox> fromServer_;
    // The simulator sets send when it took our block and receive when it put
    // data for us; we set send1 when we emptied its mailbox and receive1 when
    // we filled ours.
    std::optional<qel::ipc::NamedEvent> send_;
    std::optional<qel::ipc::NamedEvent> receive_;
    std::optional<qel::ipc::NamedEvent> send1_;
    std::optional<qel::ipc::NamedEvent> receive1_;
    // taken_: bytes the simulator handed out while a send waited, in front
    // of whatever its mailbox holds now; receives serve them first.
    std::string taken_;
};

}  // namespace qel::transport
