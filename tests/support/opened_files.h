// Every file opened in one folder while an `OpenedFiles` lives, as it was at
// that moment: a file made and gone again between two looks (a temporary
// renamed over another) is seen all the same, because the opener waits until
// the open has been looked at (the file system's permission events). The
// watch needs the right to watch the file system (root); where it is not
// given, nothing is seen and operator bool says so.
//
// The opens are answered by a thread of this process; the process must not
// give up its ids while the watch lives (the thread could not look at what
// it is handed).
#pragma once

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qel::test {

class OpenedFiles {
public:
    struct Opened {
        std::filesystem::path path;
        struct stat status;
    };

    explicit OpenedFiles(const std::filesystem::path& folder) {
        fd_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (fd_ < 0) return;
        if (::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, folder.c_str()) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        thread_ = std::thread([this] { answer(); });
    }
    ~OpenedFiles() { stop(); }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    explicit operator bool() const { return fd_ >= 0; }

    // What was opened, in order; the watch ends (the thread's list is read
    // only once it has stopped).
    std::vector<Opened> seen() {
        stop();
        return opened_;
    }

private:
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        // Closing lets any open still waiting go ahead.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Looks at each open and lets it go ahead, until stopped.
    void answer() {
        alignas(fanotify_event_metadata) char buffer[4096];
        while (!done_) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            const ssize_t size = ::read(fd_, buffer, sizeof buffer);
            if (size <= 0) continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = size; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0) continue;
                Opened opened{};
                char path[PATH_MAX] = {};
                const std::string link = "/proc/self/fd/" + std::to_string(event->fd);
                if (::readlink(link.c_str(), path, sizeof path - 1) > 0) opened.path = path;
                if (::fstat(event->fd, &opened.status) == 0) opened_.push_back(opened);
                const fanotify_response allow{event->fd, FAN_ALLOW};
                (void)!::write(fd_, &allow, sizeof allow);
                ::close(event->fd);
            }
        }
    }

    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
    std::vector<Opened> opened_;
};

}  // namespace qel::test
