// An exclusive lock held on a small file of its own, for writers that read,
// change and replace another file.
//
// The file that is replaced by rename cannot carry the lock itself (every
// rewrite is a new file), so the lock lives in a file beside it. It exists
// only while a writer holds it: the holder removes it before letting go, and
// a writer that gets the lock on a file already removed tries again on the
// new one, so removal never lets two writers in at once. A holder that dies
// leaves the file behind, but the kernel drops its lock, and the next writer
// takes it over.
//
// Writers of a shared file may be different users, and the folder may be
// one that others can write: what is found at the lock's name is opened
// without waiting (a FIFO there would hold the writer up for ever) and
// without following a link (a link would have the writer lock, or take
// over, a file that is not the lock's), and anything but a regular file is
// refused at once. A lock file is opened for writing, and for reading only
// where the writer may not write it: some file systems (NFS) lock a file
// only through a descriptor open for writing, and refuse the lock (EBADF)
// on one open for reading. One made for a file that exists gets that
// file's group and is readable by each class of users (group, others) that
// may write the file before it appears under its name: another user who
// may write the file can wait on its lock instead of being refused it.
// Between tries the writer pauses, so a wait costs no processor time.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace qel::system {

// Where the lock is held.
enum class LockOn {
    OwnFile,   // a file made for the lock, removed when it is let go
    TheFile,   // the existing file itself, for a file that is rewritten in
               // place and so keeps being the same file
};

class LockFile {
public:
    // Creates `path` as needed (with LockOn::OwnFile) and takes the lock,
    // waiting at most `wait`. Unlocked (false) when another holder keeps it
    // that long, or when the file cannot be made, opened or locked. A lock
    // file made for `guarded`, the file the lock guards, is open to its
    // writers.
    LockFile(std::filesystem::path path, std::chrono::milliseconds wait, LockOn on = LockOn::OwnFile,
             const std::filesystem::path& guarded = {});
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    // Why it is unlocked: the system's error number making, opening or
    // locking the file (ELOOP: a symbolic link at its name; EINVAL: no
    // regular file there; EBADF: a file system that locks only what is open
    // for writing, and the file could be opened for reading only), or
    // EWOULDBLOCK when another holder kept it; 0 when locked.
    int error() const { return error_; }
    // The same in words, naming the file: "<path> is held by a writer that
    // has not finished (process 1234 (name), stopped)" for a lock file of
    // its own, "another program keeps <path> locked" for the file itself,
    // "<path> is a symbolic link", ...; empty when locked.
    std::string reason() const;

private:
    std::filesystem::path path_;
    LockOn on_;
    int fd_ = -1;
    int error_ = 0;
    std::string holder_;  // who kept a lock file of its own, when known
};

// The call that takes and drops the locks, flock(2) unless a test stands a
// file system's own rules in for it; gives back the one it replaces.
using LockCall = int (*)(int fd, int operation);
LockCall replaceLockCall(LockCall call);
// Takes a lock through the current call.
int lockDescriptor(int fd, int operation);
// The clock a wait for a lock is measured by, the steady clock unless a
// test stands one of its own in; gives back the one it replaces.
using LockClock = std::chrono::steady_clock::time_point (*)();
LockClock replaceLockClock(LockClock clock);

}  // namespace qel::system
