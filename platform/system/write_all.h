// Writing a whole buffer to a descriptor that may take it in pieces.
#pragma once

#include <cstddef>

namespace qel::system {

// Writes everything, retrying after interruptions; false when the peer is gone
// or the write fails. Sockets are written without SIGPIPE.
bool writeAll(int fd, const void* data, std::size_t size);

}  // namespace qel::system
