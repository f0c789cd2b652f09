/*
 * Opens a connection to the automation server's local socket and exchanges framed messages over
 * it. open tries the socket first; when that fails and starting is allowed, it spawns the
 * registered program and polls the socket until it answers or the time runs out, then checks the
 * peer's user before handing out a connection. That connection owns the descriptor from then on.
 * send writes one whole frame, while receive gathers bytes in reader_ until a message is complete.
 */
#include "host/automation_client/automation_connection.h"

#include "host/frame/automation/local_socket.h"
#include "host/frame/automation/peer_credentials.h"
#include "host/frame/automation/registration_file.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace qel::automation_client {
namespace {

constexpr auto kServerStartWait = std::chrono::seconds(10);

// release() gives up the descriptor's owner, so the caller must close the result; a negative value
// means no connection.
int connectTo(const std::filesystem::path& socket) { return host::automation::connectTo(socket).release(); }

// Servers of other products with a socket beside `socket`'s product folder,
// as a hint for a client that asked the wrong one; empty when there are none.
std::string otherProducts(const std::filesystem::path& socket) {
    // Two levels up: for /run/x/dove/s.sock this is /run/x, and the loop looks for s.sock in each
    // sibling of dove.
    const auto products = socket.parent_path().parent_path();
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(products, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from `error`, which ends the loop: an entry without such a socket must not
        // stop the search.
        std::error_code kind;
        if (it->path() != socket.parent_path() && std::filesystem::is_socket(it->path() / socket.filename(), kind))
            names.push_back(it->path().filename().string());
    }
    if (names.empty()) return {};
    std::sort(names.begin(), names.end());
    std::string hint = "; servers of other products have their sockets in " + products.string() + ":";
    for (const auto& name : names) hint += " " + name;
    return hint + " (name one with --product)";
}

// The registered program, started on its own so that it outlives us.
bool startRegisteredServer(std::string& why) {
    const auto file = host::automation::registrationFilePath(why);
    if (!file) return false;
    const auto program = host::automation::registeredProgram(*file, why);
    if (!program) return false;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own keeps the terminal's Ctrl-C and hang-up from reaching the server.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server must not read our standard input, which may hold requests.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string path = program->string();
    std::string flag = "-Automation";
    char* argv[] = {path.data(), flag.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself. Success means only that a process exists, not
    // that its socket is ready, hence the polling in open.
    const int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        why = "cannot start " + path + ": " + std::strerror(error);
        return false;
    }
    return true;
}

}  // namespace

std::optional<AutomationConnection> AutomationConnection::open(const std::filesystem::path& socket, bool startServer,
                                                               std::string& why) {
    int fd = connectTo(socket);
    if (fd < 0 && startServer) {
        if (!startRegisteredServer(why)) {
            why += otherProducts(socket);
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + kServerStartWait;
        while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            fd = connectTo(socket);
        }
    }
    if (fd < 0) {
        why = "no automation server answers at " + socket.string() + otherProducts(socket);
        return std::nullopt;
    }
    // A socket in our private folder should be ours; make sure of it.
    if (!host::automation::peerAllowed(fd, ::getuid())) {
        ::close(fd);
        why = "the server at " + socket.string() + " belongs to another user";
        return std::nullopt;
    }
    return AutomationConnection(fd);
}

AutomationConnection::~AutomationConnection() {
    if (fd_ >= 0) ::close(fd_);
}

AutomationConnection::AutomationConnection(AutomationConnection&& other) noexcept
    : fd_(other.fd_), reader_(std::move(other.reader_)) {
    // Leaves the moved-from object nothing to close; otherwise both destructors would close the
    // same descriptor.
    other.fd_ = -1;
}

bool AutomationConnection::send(const std::string& body) {
    if (body.size() > host::automation::kMaxMessage) return false;
    const std::string frame = host::automation::encodeFrame(body);
    std::size_t done = 0;
    while (done < frame.size()) {
        // With MSG_NOSIGNAL a closed peer shows up as a failed send instead of a SIGPIPE that ends
        // the process. A short write goes on from `done`.
        const ssize_t sent = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += std::size_t(sent);
    }
    return true;
}

std::optional<std::string> AutomationConnection::receive(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        std::string body;
        // Ask the reader before the socket: one recv may have brought several messages, and the
        // later ones need no more bytes.
        const auto next = reader_.next(body);
        if (next == host::automation::FrameReader::Next::Message) return body;
        if (next == host::automation::FrameReader::Next::TooLong) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // poll takes a negative timeout as no limit, so a passed deadline must end here. The time
        // left is worked out anew each round, so a slow trickle of bytes does not prolong the
        // wait.
        if (left.count() < 0) return std::nullopt;
        pollfd fd{fd_, POLLIN, 0};
        if (::poll(&fd, 1, int(left.count())) <= 0) return std::nullopt;
        char buffer[65536];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        reader_.append(std::string_view(buffer, std::size_t(got)));
    }
}

}  // namespace qel::automation_client
