#include "session/settings_start.h"

#include "platform/settings/private_profile.h"
#include "platform/settings/settings_file_limit.h"
#include "platform/system/read_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
    // Read as the desktop reads it: under the readers' lock, so a write made
    // in place is copied whole or not at all, and without waiting on
    // another program that keeps the lock.
    system::ConsistentRead read =
        system::readConsistently(source, settings::kMaxSettingsFileBytes, settings::PrivateProfile::kWriterLockWait);
    if (read.keptLockFound)
        std::fprintf(stderr, "qelvar-session: another program keeps %s locked; it is read without waiting for it\n",
                     source.c_str());
    if (!read.text || read.missing) throw std::runtime_error("cannot read the settings " + source.string() + ": " + read.reason);
    const std::string& text = *read.text;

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
