// Writing a whole buffer to a descriptor that may take it in pieces.
#pragma once

#include <cerrno>
#include <cstddef>

namespace qel::system {

// Writes everything, retrying after interruptions; false when the peer is gone
// or the write fails. Sockets are written without SIGPIPE.
bool writeAll(int fd, const void* data, std::size_t size);
// The same for a descriptor known to be a socket, without asking what it is.
bool sendAll(int socket, const void* data, std::size_t size);

// The error number the last failed call left, EIO when it left none.
inline int lastErrorNumber() { return errno != 0 ? errno : EIO; }

}  // namespace qel::system
