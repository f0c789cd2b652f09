/*
 * Serves one device on a Unix-domain socket from a single-threaded poll loop. open makes the
 * listening socket; serve then greets each newcomer with the handler's verdict and passes each
 * decoded request to the handler, whose reply goes back under the request's number. A client whose
 * message cannot be received, decoded or answered is detached and its connection closed. The
 * handler knows clients by descriptor, so detach has to come before the descriptor is closed and
 * its number can be reused.
 */
#include "platform/device/device_server.h"

#include "platform/device/device_channel.h"
#include "platform/device/device_socket_path.h"
#include "platform/system/socket_address.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qel::device {
namespace {

// How long a client may take over the rest of a message it started.
constexpr std::chrono::milliseconds kMessageWait{2000};

}  // namespace

std::optional<DeviceServer> DeviceServer::open(std::string_view deviceName, std::string& error) {
    const auto path = deviceSocketPath(deviceName, true);
    if (!path) {
        error = "no private folder for the device " + std::string(deviceName);
        return std::nullopt;
    }
    system::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        error = std::string("socket: ") + std::strerror(errno);
        return std::nullopt;
    }
    const auto address = system::SocketAddress::of(*path, error);
    if (!address) return std::nullopt;
    ::unlink(path->c_str());
    // bind fails when the name exists already, which is why it is unlinked just before.
    if (::bind(fd.get(), address->get(), address->size()) != 0 ||
        ::listen(fd.get(), 8) != 0) {
        error = "cannot serve " + *path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // The inode is taken from the path, not the descriptor: fstat on a socket describes the socket
    // object, not the file that bind made.
    struct stat st {};
    if (::lstat(path->c_str(), &st) != 0) {
        error = "cannot serve " + *path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return DeviceServer(std::move(fd), *path, st.st_ino);
}

DeviceServer::DeviceServer(DeviceServer&& other) noexcept
    : listener_(std::move(other.listener_)),
      path_(std::move(other.path_)),
      inode_(other.inode_),
      clients_(std::move(other.clients_)) {
    // An empty path tells the destructor of the moved-from server to leave the file alone, which
    // the new owner still serves.
    other.path_.clear();
}

DeviceServer::~DeviceServer() {
    if (path_.empty()) return;
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0 || st.st_ino != inode_) return;
    removeDeviceSocket(path_);
}

void DeviceServer::accept(DeviceHandler& handler) {
    system::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client || !peerIsThisUser(client.get())) return;
    const bool taken = handler.attach(client.get());
    const auto hello = encodeReply({taken, {}});
    if (!sendMessage(client.get(), hello, kMessageWait) || !taken) {
        // attach had succeeded, so a greeting that could not be sent must be balanced by a detach,
        // or the handler would go on counting this client.
        if (taken) handler.detach(client.get());
        return;
    }
    clients_.push_back(std::move(client));
}

bool DeviceServer::answer(DeviceHandler& handler, int client) {
    const auto body = receiveMessage(client, kMessageWait);
    const auto request = body ? decodeRequest(*body) : std::nullopt;
    if (!request) return false;
    DeviceReply reply = handler.handle(client, *request);
    // The client set this limit for its reply, so surplus data are cut off before encoding.
    if (reply.data.size() > request->replyLimit) reply.data.resize(request->replyLimit);
    reply.number = request->number;
    return sendMessage(client, encodeReply(reply), kMessageWait);
}

bool DeviceServer::serve(DeviceHandler& handler, int stopFd, std::string& error) {
    for (;;) {
        // Rebuilt each turn because clients come and go: slot 0 is the stop descriptor, slot 1 the
        // listener, and client k sits in slot k + 2.
        std::vector<pollfd> fds{{stopFd, POLLIN, 0}, {listener_.get(), POLLIN, 0}};
        for (const auto& c : clients_) fds.push_back({c.get(), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("poll: ") + std::strerror(errno);
            break;
        }
        if (fds[0].revents) break;
        // Clients first, so the new one's index does not shift under them.
        for (std::size_t i = fds.size(); i-- > 2;) {
            if (!fds[i].revents) continue;
            // Slots are walked downwards, so erasing a client moves only those already visited:
            // with three clients, i runs 4, 3, 2 and at 2, 1, 0.
            const std::size_t at = i - 2;
            if (!answer(handler, clients_[at].get())) {
                handler.detach(clients_[at].get());
                clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        if (fds[1].revents) accept(handler);
    }
    for (auto& c : clients_) handler.detach(c.get());
    clients_.clear();
    // The result is read from error, so the caller must pass it in empty.
    return error.empty();
}

}  // namespace qel::device
