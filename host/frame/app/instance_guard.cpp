#include "host/frame/app/instance_guard.h"

#include "platform/ipc/ipc_name.h"
#include "platform/system/write_all.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qel::host {
namespace {

constexpr int kReadWaitMs = 500;
constexpr std::uint32_t kMaxText = PATH_MAX;

void putWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool takeWord(const std::vector<std::uint8_t>& in, std::size_t& at, std::uint32_t& value) {
    if (in.size() - at < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{in[at + i]} << (8 * i);
    at += 4;
    return true;
}

bool takeText(const std::vector<std::uint8_t>& in, std::size_t& at, std::string& text) {
    std::uint32_t length = 0;
    if (!takeWord(in, at, length) || length > kMaxText || in.size() - at < length) return false;
    text.assign(reinterpret_cast<const char*>(in.data() + at), length);
    at += length;
    return text.find('\0') == std::string::npos;
}

// A folder only this user can reach: created 0700 when missing, refused
// when it is a link, another user's, or open to others.
bool safeFolder(const std::filesystem::path& folder, std::string* error) {
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (error) *error = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        if (error) *error = folder.string() + " is not a private folder of this user";
        return false;
    }
    return true;
}

bool socketAddress(const std::filesystem::path& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

bool readAll(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, kReadWaitMs) <= 0) return false;
        const ssize_t got = ::read(fd, data, size);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodeHandOver(const HandOverRequest& request) {
    std::vector<std::uint8_t> body;
    putWord(body, static_cast<std::uint32_t>(request.editFlag));
    putWord(body, request.editLine);
    putWord(body, static_cast<std::uint32_t>(request.loadFile.size()));
    body.insert(body.end(), request.loadFile.begin(), request.loadFile.end());
    putWord(body, static_cast<std::uint32_t>(request.editFile.size()));
    body.insert(body.end(), request.editFile.begin(), request.editFile.end());
    std::vector<std::uint8_t> record;
    putWord(record, static_cast<std::uint32_t>(body.size()));
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

std::optional<HandOverRequest> decodeHandOver(const std::vector<std::uint8_t>& record) {
    std::size_t at = 0;
    std::uint32_t length = 0;
    if (!takeWord(record, at, length) || record.size() - at != length) return std::nullopt;
    HandOverRequest request;
    std::uint32_t flag = 0;
    if (!takeWord(record, at, flag) || flag > 1 || !takeWord(record, at, request.editLine) ||
        !takeText(record, at, request.loadFile) || !takeText(record, at, request.editFile) ||
        at != record.size())
        return std::nullopt;
    request.editFlag = static_cast<int>(flag);
    if (request.editLine == 0) request.editLine = 1;
    return request;
}

std::filesystem::path InstanceGuard::folderFor(std::string_view product, std::string* error) {
    if (product.empty() || product.find('/') != std::string_view::npos || product == "." ||
        product == "..") {
        if (error) *error = "no usable product name for the instance folder";
        return {};
    }
    std::filesystem::path base;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        base = std::filesystem::path(runtime) / "qelvar";
    } else {
        base = "/tmp/qelvar-" + std::to_string(::getuid());
    }
    if (!safeFolder(base, error)) return {};
    // Separate runs (the tests') each meet only their own instance, as they
    // meet only their own links; a user's desktops share the unscoped one.
    std::string name(product);
    if (const char* scope = std::getenv(ipc::kScopeVariable); scope && *scope)
        name += "." + ipc::escapedIpcText(scope);
    const auto folder = base / name;
    if (!safeFolder(folder, error)) return {};
    return folder;
}

std::optional<InstanceGuard> InstanceGuard::acquire(const std::filesystem::path& folder,
                                                    std::string* error) {
    InstanceGuard guard;
    const auto lockPath = folder / "instance.lock";
    guard.lock_.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!guard.lock_) {
        if (error) *error = lockPath.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (::flock(guard.lock_.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    // Holding the lock makes any socket left here a dead instance's.
    guard.socketPath_ = folder / "handover.sock";
    ::unlink(guard.socketPath_.c_str());
    sockaddr_un address{};
    guard.listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!guard.listener_ || !socketAddress(guard.socketPath_, address) ||
        ::bind(guard.listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(guard.listener_.get(), 4) != 0) {
        // Still the one instance; it only cannot be handed requests.
        if (error) *error = guard.socketPath_.string() + ": " + std::strerror(errno);
        guard.listener_.reset();
    }
    return guard;
}

std::string_view handOverOutcomeText(HandOverReply reply) {
    switch (reply) {
        case HandOverReply::Taken:
            return "already running: the request went to the running instance";
        case HandOverReply::Busy:
            return "already running and still starting up: the request was not taken; "
                   "try again once its window is open";
        case HandOverReply::Refused:
            break;
    }
    return "another instance holds the lock but did not take the request";
}

InstanceGuard::~InstanceGuard() {
    if (listener_) ::unlink(socketPath_.c_str());
}

HandOverReply InstanceGuard::handOver(const std::filesystem::path& folder,
                                      const HandOverRequest& request) {
    sockaddr_un address{};
    system::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd || !socketAddress(folder / "handover.sock", address) ||
        ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return HandOverReply::Refused;
    const auto record = encodeHandOver(request);
    if (!system::writeAll(fd.get(), record.data(), record.size())) return HandOverReply::Refused;
    std::uint8_t reply = 0;
    if (!readAll(fd.get(), &reply, 1)) return HandOverReply::Refused;
    if (reply == static_cast<std::uint8_t>(HandOverReply::Taken)) return HandOverReply::Taken;
    if (reply == static_cast<std::uint8_t>(HandOverReply::Busy)) return HandOverReply::Busy;
    return HandOverReply::Refused;
}

std::optional<HandOverRequest> InstanceGuard::accept(unsigned uid, bool busy) {
    if (!listener_) return std::nullopt;
    system::UniqueFd peer(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!peer) return std::nullopt;
    auto answer = [&](HandOverReply reply) {
        const auto byte = static_cast<std::uint8_t>(reply);
        system::writeAll(peer.get(), &byte, 1);
    };
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        !peerAllowed(credentials.uid, uid)) {
        answer(HandOverReply::Refused);
        return std::nullopt;
    }
    std::vector<std::uint8_t> record(4);
    if (!readAll(peer.get(), record.data(), 4)) return std::nullopt;
    const std::uint32_t length = std::uint32_t{record[0]} | std::uint32_t{record[1]} << 8 |
                                 std::uint32_t{record[2]} << 16 | std::uint32_t{record[3]} << 24;
    if (length > 12 + 2 * kMaxText) {
        answer(HandOverReply::Refused);
        return std::nullopt;
    }
    record.resize(4 + length);
    if (!readAll(peer.get(), record.data() + 4, length)) return std::nullopt;
    if (busy) {
        answer(HandOverReply::Busy);
        return std::nullopt;
    }
    auto request = decodeHandOver(record);
    answer(request ? HandOverReply::Taken : HandOverReply::Refused);
    return request;
}

}  // namespace qel::host
