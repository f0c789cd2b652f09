/*
 * Builds the exclusion from a file lock, which wait() polls for because flock takes no time-out. A
 * lock counts only while the name still leads to the locked object, so wait() checks that after
 * locking and otherwise reopens the name and tries again. held_ records that this object has the
 * lock, and release() and close() act on it.
 */
#include "platform/ipc/named_semaphore.h"

#include "platform/ipc/ipc_name.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace qel::ipc {
namespace {

constexpr auto kRetryPause = std::chrono::microseconds(500);

}  // namespace

std::optional<NamedSemaphore> NamedSemaphore::open(std::string_view name) {
    auto posixName = posixIpcName(IpcKind::Semaphore, name);
    if (!posixName) return std::nullopt;
    auto file = ShmFile::createOrOpen(*posixName);
    if (!file) return std::nullopt;
    return NamedSemaphore(std::move(*posixName), std::move(*file));
}

NamedSemaphore::NamedSemaphore(std::string posixName, ShmFile file)
    : posixName_(std::move(posixName)), file_(std::move(file)) {}

NamedSemaphore::NamedSemaphore(NamedSemaphore&& other) noexcept
    : posixName_(std::move(other.posixName_)),
      file_(std::move(other.file_)),
      held_(std::exchange(other.held_, false)) {
    // Moving from an optional leaves it engaged, so it is emptied here; the source's close() then
    // returns at once.
    other.file_.reset();
}

NamedSemaphore& NamedSemaphore::operator=(NamedSemaphore&& other) noexcept {
    if (this != &other) {
        close();
        posixName_ = std::move(other.posixName_);
        file_ = std::move(other.file_);
        other.file_.reset();
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

NamedSemaphore::~NamedSemaphore() { close(); }

bool NamedSemaphore::wait(std::chrono::milliseconds timeOut) {
    if (held_) return false;  // count 1: a holder cannot take it twice
    const auto deadline = std::chrono::steady_clock::now() + timeOut;
    while (file_) {
        if (file_->tryLockExclusive()) {
            if (file_->stillNamed()) {
                held_ = true;
                return true;
            }
            // The last user removed the name while we waited on the old object.
            file_->unlock();
            // If reopening fails, file_ becomes empty and the loop ends, so this wait and later
            // ones return false.
            file_ = ShmFile::createOrOpen(posixName_);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // With 200 microseconds left the pause is 200 rather than 500, and the lock is tried once
        // more before the wait gives up.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kRetryPause, deadline - now));
    }
    return false;
}

void NamedSemaphore::release() {
    if (!held_ || !file_) return;
    file_->unlock();
    held_ = false;
}

void NamedSemaphore::close() {
    if (!file_) return;
    // Remove the name only while nobody holds it; holding it ourselves counts.
    if (held_ || file_->tryLockExclusive()) file_->unlinkName();
    held_ = false;
    // Closing comes after the name's removal, so the lock still covers that step; it also drops
    // the lock, which is why close() needs no unlock().
    file_.reset();
}

}  // namespace qel::ipc
