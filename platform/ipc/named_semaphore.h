// A named semaphore with count and maximum 1 between processes: at most one
// holder among all processes (and among all objects of one process).
//
// Holding it is an exclusive advisory lock on a small named object, which the
// kernel releases when the holder dies: a debugger that crashed while it held
// a port never locks the next one out. The name is removed when the last
// object closes while nobody holds it; a waiter that finds its object removed
// reopens the name, so removal never splits the exclusion.
#pragma once

#include "platform/ipc/shm_file.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qel::ipc {

class NamedSemaphore {
public:
    // Creates the semaphore (count 1) or opens the existing one.
    static std::optional<NamedSemaphore> open(std::string_view name);

    NamedSemaphore(NamedSemaphore&& other) noexcept;
    NamedSemaphore& operator=(NamedSemaphore&& other) noexcept;
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;
    ~NamedSemaphore();

    // Takes the count, waiting at most timeOut; false when someone else keeps it.
    bool wait(std::chrono::milliseconds timeOut);
    // Gives the count back; does nothing unless this object holds it.
    void release();
    bool held() const { return held_; }

private:
    NamedSemaphore(std::string posixName, ShmFile file);
    void close();

    std::string posixName_;
    std::optional<ShmFile> file_;
    bool held_ = false;
};

}  // namespace qel::ipc
