#include "platform/system/socket_address.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qel::system {
namespace {

// Copies `text` with its end into the address; false when it does not fit.
bool fill(sockaddr_un& address, const std::string& text) {
    address = {};
    address.sun_family = AF_UNIX;
    if (text.empty() || text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

std::optional<SocketAddress> SocketAddress::of(const std::filesystem::path& path, std::string& why) {
    SocketAddress made;
    if (fill(made.address_, path.string())) return made;
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
        why = "the socket path " + path.string() + " names no file";
        errno = EINVAL;
        return std::nullopt;
    }
    // The folder is only passed through, never read: it needs no more
    // access than the path itself does.
    const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    made.folder_.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!made.folder_) {
        const int error = errno;
        why = "the socket path " + path.string() +
              " is too long for a socket address, and its folder cannot be opened: " + std::strerror(error);
        errno = error;
        return std::nullopt;
    }
    const std::string entry = "/proc/self/fd/" + std::to_string(made.folder_.get());
    struct stat seen {};
    struct stat opened {};
    // Without /proc (a container that has none) the entry leads nowhere, or
    // to something else: said as such, not as a refused bind or connect.
    if (::stat(entry.c_str(), &seen) != 0 || ::fstat(made.folder_.get(), &opened) != 0 ||
        seen.st_dev != opened.st_dev || seen.st_ino != opened.st_ino) {
        why = "the socket path " + path.string() +
              " is too long for a socket address, and /proc does not lead to its folder";
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    if (!fill(made.address_, entry + "/" + name)) {
        why = "the socket path " + path.string() + " is too long: its file name alone does not fit a socket address";
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    return made;
}

UniqueFd connectTo(const std::filesystem::path& path, int flags) {
    std::string why;
    const auto address = SocketAddress::of(path, why);
    if (!address) return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
    if (!fd) return {};
    while (::connect(fd.get(), address->get(), address->size()) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        fd.reset();
        errno = error;
        return {};
    }
    return fd;
}

}  // namespace qel::system
