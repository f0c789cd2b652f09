#include "session/settings_start.h"

#include "platform/system/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qel::session {
namespace {

std::string reason(int error) { return std::strerror(error); }

}  // namespace

void copyStartingSettings(const std::filesystem::path& source,
                          const std::filesystem::path& destination) {
    if (source.empty()) return;
    std::string text;
    {
        std::string refused;
        const int fd = system::openRegularFile(source, refused).release();
        if (fd < 0) throw std::runtime_error("cannot read the settings " + source.string() + ": " + refused);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int saved = errno;
                ::close(fd);
                throw std::runtime_error("cannot read the settings " + source.string() + ": " + reason(saved));
            }
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }

    // Created here, never through a name that already exists.
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + destination.string() + ": " + reason(errno));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int saved = errno;
            ::close(fd);
            throw std::runtime_error("cannot write " + destination.string() + ": " + reason(saved));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) throw std::runtime_error("cannot write " + destination.string() + ": " + reason(errno));
}

std::filesystem::path startingSettings(const std::filesystem::path& named,
                                       const std::filesystem::path& perUser) {
    if (!named.empty()) return named;
    std::error_code error;
    if (!perUser.empty() && std::filesystem::is_regular_file(perUser, error)) return perUser;
    return {};
}

}  // namespace qel::session
