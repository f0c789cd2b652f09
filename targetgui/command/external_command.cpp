/*
 * Starts outside programs with fork and exec, either waiting for them or leaving them detached. A
 * detached start forks twice: the middle process ends at once and is reaped here, and its exit
 * code tells whether the second fork worked. A failed exec in the detached program itself is not
 * seen by the caller.
 */
#include "targetgui/command/external_command.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::targetgui {
namespace {

constexpr int kStartFailed = 127;

[[noreturn]] void runShell(const std::string& command) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(kStartFailed);
}

int waitFor(pid_t child) {
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; other errors give -1, which callers tell
    // apart from a real status.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace

bool startDetached(const std::string& command) {
    const pid_t middle = ::fork();
    if (middle < 0) return false;
    if (middle == 0) {
        // The middle process ends at once, so the command becomes a child of
        // the system and never a zombie of ours.
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // If one of the descriptors 0 to 2 was closed, open() may return that very number, and
            // closing it would undo the redirection.
            if (null > 2) ::close(null);
        }
        const pid_t command_pid = ::fork();
        if (command_pid == 0) runShell(command);
        ::_exit(command_pid < 0 ? kStartFailed : 0);
    }
    const int status = waitFor(middle);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runAndWait(const std::string& command) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) runShell(command);
    // The exit code is not looked at: true means that the child was started and reaped, even if
    // the command failed.
    return waitFor(child) >= 0;
}

bool runWithoutShell(const std::vector<std::string>& words, bool wait) {
    if (words.empty()) return false;
    std::vector<char*> argv;
    // The pointers borrow from words, which outlives the exec. The list is built before fork() so
    // the child need not allocate memory.
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const auto exec = [&argv](bool quiet) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            if (quiet) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
        }
        ::close_range(3, ~0u, 0);
        ::execvp(argv[0], argv.data());
        ::_exit(kStartFailed);
    };
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (wait) {
            ::setpgid(0, 0);
            exec(false);
        }
        // As startDetached: the middle process ends at once.
        ::setsid();
        const pid_t program = ::fork();
        if (program == 0) exec(true);
        ::_exit(program < 0 ? kStartFailed : 0);
    }
    const int status = waitFor(child);
    if (!wait) return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Exit code 127 counts as not started, also when the program itself ends with it. An end by
    // signal counts as started.
    return status >= 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == kStartFailed);
}

}  // namespace qel::targetgui
