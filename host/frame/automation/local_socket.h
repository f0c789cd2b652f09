// What the desktop's listening Unix-domain sockets share, the automation
// server's and the second starts' hand-over: a listener whose name appears
// only once it listens, and the rest a listener takes when the process has
// no descriptor left for a new connection.
#pragma once

#include "platform/system/socket_address.h"
#include "platform/system/unique_fd.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace qel::host::automation {

// The address and the connection are the platform's.
using system::connectTo;
using system::SocketAddress;

// A non-blocking listener at `path`, mode 0600. A client that finds the
// path can connect: the socket is bound and listens under a name of its
// own beside it first, and is then moved into place; a path that is taken
// meanwhile is left alone and the listener refused. Empty with `why` when
// it cannot be made.
system::UniqueFd listenAt(const std::filesystem::path& path, int backlog, std::string& why);

// How long a listener rests after an accept that failed for want of
// descriptors: the connection stays in the listen queue and keeps the
// listener readable, so watching it meanwhile would only wake the loop
// again and again.
inline constexpr std::chrono::milliseconds kListenerRest{50};

// The end of the rest an accept that failed with `error` calls for, or
// nothing when the failure was of another kind.
std::optional<std::chrono::steady_clock::time_point> listenerRestAfter(int error,
                                                                      std::chrono::steady_clock::time_point now);

}  // namespace qel::host::automation
