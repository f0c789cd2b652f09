#include "session/ending_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qel::session {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGPIPE, SIGHUP, SIGTERM};

std::atomic<int> folderFd{-1};
std::atomic<pid_t> endsWith{0};
// The folder's path as the handler needs it for rmdir(), set before the
// handler is installed.
char folderPath[PATH_MAX + 1];

// The layout getdents64(2) fills in.
struct DirectoryEntry {
    ino64_t inode;
    off64_t next;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Removes every file of the folder behind `dir`; true when one was removed.
bool removeFiles(int dir) {
    alignas(8) char buffer[4096];
    bool removed = false;
    ::lseek(dir, 0, SEEK_SET);
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0) return removed;
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
            if (entry->length == 0) return removed;
            at += entry->length;
            const char* name = entry->name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            if (::unlinkat(dir, name, 0) == 0) removed = true;
        }
    }
}

void endOnSignal(int signal) {
    const int savedErrno = errno;
    if (const pid_t process = endsWith.load(); process > 0) ::kill(process, SIGTERM);
    if (const int dir = folderFd.exchange(-1); dir >= 0) {
        // Files made while the first pass ran are taken by the next.
        for (int pass = 0; pass < 3 && removeFiles(dir); ++pass) {
        }
        ::rmdir(folderPath);
    }
    // Ended by the signal, as without this handler.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    sigset_t only;
    ::sigemptyset(&only);
    ::sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

}  // namespace

EndingSignals::EndingSignals(const std::filesystem::path& folder) {
    const std::string path = folder.string();
    if (!path.empty() && path.size() <= PATH_MAX) {
        std::memcpy(folderPath, path.c_str(), path.size() + 1);
        folderFd.store(::open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    struct sigaction action {};
    action.sa_handler = &endOnSignal;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals) ::sigaddset(&action.sa_mask, signal);
    for (const int signal : kEndingSignals) {
        struct sigaction before {};
        // A signal the session was started to ignore (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

EndingSignals::~EndingSignals() {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigemptyset(&plain.sa_mask);
    for (const int signal : kEndingSignals) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == &endOnSignal)
            ::sigaction(signal, &plain, nullptr);
    }
    endsWith.store(0);
    if (const int dir = folderFd.exchange(-1); dir >= 0) ::close(dir);
}

void EndingSignals::alsoEnd(pid_t process) { endsWith.store(process); }

}  // namespace qel::session
