/*
 * Finds a simulator's executable in an ordered folder list and runs it as a detached process. The
 * list is fixed when the object is built, so a later change of PATH has no effect on it. Starting
 * resolves the name first, then forks twice and reads a pipe to learn whether the exec failed.
 */
#include "transport/sim/simulator_launcher.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::transport {
namespace {

bool isExecutableFile(const std::filesystem::path& path) {
    // The error_code keeps a missing or unreadable folder from throwing; it counts as no match and
    // the search goes on.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

SimulatorLauncher::SimulatorLauncher(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)) {}

SimulatorLauncher SimulatorLauncher::standard() {
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) folders.push_back(self.parent_path());
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto entry = rest.substr(0, colon);
            // Empty entries are skipped: "/a::/b" gives /a and /b, and the current folder is not
            // searched.
            if (!entry.empty()) folders.emplace_back(entry);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return SimulatorLauncher(std::move(folders));
}

std::optional<std::filesystem::path> SimulatorLauncher::find(std::string_view givenName,
                                                             std::string_view canonicalName) const {
    // A name is a file name, never a path of its own.
    if (givenName.find('/') != std::string_view::npos) return std::nullopt;
    for (const auto& folder : folders_) {
        // Folder order outranks spelling: with SIMA in the first folder and sima in the second, a
        // given "sima" finds the first folder's SIMA.
        for (auto name : {givenName, canonicalName}) {
            if (name.empty()) continue;
            auto candidate = folder / std::string(name);
            if (isExecutableFile(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

bool SimulatorLauncher::start(std::string_view givenName, std::string_view canonicalName) const {
    const auto program = find(givenName, canonicalName);
    if (!program) return false;
    // The strings are built before the fork, since allocating memory is not async-signal-safe in
    // the child.
    const std::string path = program->string();
    std::string argument(givenName);
    char* const argv[] = {argument.data(), nullptr};

    // The grandchild reports a failed exec through this pipe; a successful
    // exec closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    // The middle child exits at once and is reaped below; the grandchild is then orphaned, so its
    // exit status is never ours to collect.
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        if (fork() == 0) {
            setsid();
            execv(path.c_str(), argv);
            const int failure = errno;
            (void)!write(report[1], &failure, sizeof failure);
            _exit(127);
        }
        _exit(0);
    }
    // Our own write end must go before the read, or end of file would never come.
    close(report[1]);
    waitpid(child, nullptr, 0);
    int failure = 0;
    ssize_t n;
    do {
        n = read(report[0], &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    return n == 0;
}

}  // namespace qel::transport
