// One open POSIX shared-memory object, the common ground of the named
// semaphores, sections and events: created private to the user (mode 0600,
// refused when another user owns the name), and able to tell whether its name
// still refers to it. The objects take advisory locks on it (flock) that the
// kernel drops when a process dies, so a crashed peer never leaves a name
// locked or a section claimed.
#pragma once

#include <optional>
#include <string>

namespace qel::ipc {

class ShmFile {
public:
    // Creates the object or opens the existing one. Empty on failure.
    static std::optional<ShmFile> createOrOpen(const std::string& posixName);

    ShmFile(ShmFile&& other) noexcept;
    ShmFile& operator=(ShmFile&& other) noexcept;
    ShmFile(const ShmFile&) = delete;
    ShmFile& operator=(const ShmFile&) = delete;
    ~ShmFile();

    int fd() const { return fd_; }
    bool created() const { return created_; }
    const std::string& name() const { return name_; }

    // True when the name still refers to this very object (a last user may
    // have removed it between our open and our lock).
    bool stillNamed() const;
    // Removes the name, but only while it still refers to this object.
    void unlinkName() const;

    // Advisory locks on the object; all fail rather than wait unless told.
    bool tryLockExclusive() const;
    bool lockShared() const;
    void unlock() const;

private:
    ShmFile(int fd, std::string name, bool created);
    void closeFd();

    int fd_ = -1;
    std::string name_;
    bool created_ = false;
};

}  // namespace qel::ipc
