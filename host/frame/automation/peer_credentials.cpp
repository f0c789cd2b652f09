/*
 * Asks the kernel through SO_PEERCRED which process holds the other end of a socket and compares
 * its user id with the caller's; pid and gid are passed along but do not affect that answer.
 */
#include "host/frame/automation/peer_credentials.h"

#include <sys/socket.h>

namespace qel::host::automation {

std::optional<PeerIdentity> peerOf(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return std::nullopt;
    }
    return PeerIdentity{credentials.pid, credentials.uid, credentials.gid};
}

bool peerAllowed(const PeerIdentity& peer, uid_t ownUid) { return peer.uid == ownUid; }

bool peerAllowed(int socket, uid_t ownUid) {
    const auto peer = peerOf(socket);
    return peer && peerAllowed(*peer, ownUid);
}

}  // namespace qel::host::automation
