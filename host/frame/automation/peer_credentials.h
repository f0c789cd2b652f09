// Who is at the other end of a Unix-domain socket, and whether we talk to
// them: only processes of our own user do.
#pragma once

#include <sys/types.h>

#include <optional>

namespace qel::host::automation {

struct PeerIdentity {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// What the kernel says of the connected socket's peer; nullopt when it
// cannot say.
std::optional<PeerIdentity> peerOf(int socket);

bool peerAllowed(const PeerIdentity& peer, uid_t ownUid);

// Both together: a socket whose peer cannot be named is refused too.
bool peerAllowed(int socket, uid_t ownUid);

}  // namespace qel::host::automation
