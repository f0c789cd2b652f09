#pragma once
// The simulator link: the server side of the two shared-memory mailboxes and
// four named events of one simulator name. Clients attach and detach as they
// please; the board keeps running between them.

#include <optional>
#include <string>

#include "platform/ipc/named_event.h"
#include "platform/ipc/shared_memory.h"
#include "simtarget/monitor_session.h"

namespace qel::sim {

class SharedMemoryLinkServer {
public:
    // Opens the mailboxes and events of `simulatorName` ("SIMA".."SIMG") and
    // announces the server as starting; serve() announces it ready.
    static std::optional<SharedMemoryLinkServer> open(const std::string& simulatorName, std::string& error);

    SharedMemoryLinkServer(SharedMemoryLinkServer&&) = default;
    SharedMemoryLinkServer& operator=(SharedMemoryLinkServer&&) = delete;
    // Announces that no simulator serves the name any more.
    ~SharedMemoryLinkServer();

    // Serves until `stopFd` becomes readable.
    bool serve(MonitorSession& session, int stopFd, std::string& error);

private:
    SharedMemoryLinkServer(ipc::SharedMemory toServer, ipc::SharedMemory toClient, ipc::NamedEvent send,
                           ipc::NamedEvent receive, ipc::NamedEvent send1, ipc::NamedEvent receive1);

    // Takes the block the client put into its mailbox, if any.
    std::string takeRequest();
    // Appends replies to the client's mailbox as room allows; false when the
    // stop came first.
    bool deliver(std::string_view replies, int stopFd);

    std::optional<ipc::SharedMemory> toServer_;
    std::optional<ipc::SharedMemory> toClient_;
    // Set by us: send when we took a block, receive when we put data.
    // Set by the client: send1 when it emptied our mailbox, receive1 when it
    // filled its own.
    std::optional<ipc::NamedEvent> send_;
    std::optional<ipc::NamedEvent> receive_;
    std::optional<ipc::NamedEvent> send1_;
    std::optional<ipc::NamedEvent> receive1_;
};

}  // namespace qel::sim
