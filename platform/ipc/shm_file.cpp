/*
 * Ties a descriptor of a shared-memory object to the name it was opened by. A name can be removed
 * and created anew while an old descriptor stays valid, so identity is judged by device and inode,
 * not by the name's text. The flock locks belong to each separate open, so two objects within one
 * process exclude each other just as two processes do.
 */
#include "platform/ipc/shm_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qel::ipc {
namespace {

constexpr mode_t kOwnerOnly = 0600;

bool ownedByUs(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_uid == geteuid();
}

bool sameObject(int fd, const std::string& name) {
    // Opened without O_CREAT, so the check cannot bring a removed name back; a name that does not
    // open counts as a different object.
    int other = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (other < 0) return false;
    struct stat a {}, b {};
    bool same = fstat(fd, &a) == 0 && fstat(other, &b) == 0 && a.st_dev == b.st_dev &&
                a.st_ino == b.st_ino;
    ::close(other);
    return same;
}

}  // namespace

std::optional<ShmFile> ShmFile::createOrOpen(const std::string& posixName) {
    // Retries cover a name that disappears between the exclusive create and
    // the plain open (its last user closed it meanwhile).
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_EXCL separates creator from opener: success proves the name was free and sets
        // created_, while EEXIST leads on to the plain open.
        int fd = shm_open(posixName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
        if (fd >= 0) return ShmFile(fd, posixName, true);
        if (errno != EEXIST) return std::nullopt;
        fd = shm_open(posixName.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd >= 0) {
            if (!ownedByUs(fd)) {
                ::close(fd);
                return std::nullopt;
            }
            return ShmFile(fd, posixName, false);
        }
        if (errno != ENOENT) return std::nullopt;
    }
    return std::nullopt;
}

ShmFile::ShmFile(int fd, std::string name, bool created)
    : fd_(fd), name_(std::move(name)), created_(created) {}

ShmFile::ShmFile(ShmFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)), created_(other.created_) {}

ShmFile& ShmFile::operator=(ShmFile&& other) noexcept {
    if (this != &other) {
        closeFd();
        // The source keeps -1, so its destructor does not close the descriptor this object now
        // owns.
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        created_ = other.created_;
    }
    return *this;
}

ShmFile::~ShmFile() { closeFd(); }

void ShmFile::closeFd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ShmFile::stillNamed() const { return fd_ >= 0 && sameObject(fd_, name_); }

void ShmFile::unlinkName() const {
    // Test and removal are two steps. NamedSemaphore and SharedMemory call this under the
    // exclusive lock, so no other closer of theirs can remove the name in between.
    if (stillNamed()) shm_unlink(name_.c_str());
}

bool ShmFile::tryLockExclusive() const {
    int rc;
    do {
        rc = flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool ShmFile::lockShared() const {
    int rc;
    do {
        // Without LOCK_NB this sleeps until an exclusive holder lets go, and a signal merely
        // restarts it.
        rc = flock(fd_, LOCK_SH);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

void ShmFile::unlock() const { flock(fd_, LOCK_UN); }

}  // namespace qel::ipc
