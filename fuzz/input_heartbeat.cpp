/*
 * Keeps two running counts in a shared file mapping that the first begin() sets up; if that fails,
 * begin() and end() count nothing.
 */
#include "fuzz/input_heartbeat.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace qel::fuzz {

namespace {
constexpr std::size_t kBytes = 2 * sizeof(std::uint64_t);
}

InputHeartbeat& InputHeartbeat::instance() {
    static InputHeartbeat heartbeat;
    return heartbeat;
}

// Mapped at the first input, in the process that runs the inputs (a target
// splits in two before it).
void InputHeartbeat::map() {
    // Set before any step that can fail, so setup is tried only once.
    mapped_ = true;
    const char* path = std::getenv(kHeartbeatVariable);
    if (path == nullptr || *path == '\0') return;
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Sized first, as touching a page past the file's end raises SIGBUS; counts already in the
    // file carry on.
    void* memory = ::ftruncate(fd, kBytes) == 0 ? ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                                                : MAP_FAILED;
    ::close(fd);
    if (memory != MAP_FAILED) counts_ = static_cast<volatile std::uint64_t*>(memory);
}

void InputHeartbeat::begin() {
    if (!mapped_) map();
    if (counts_ != nullptr) counts_[0] = counts_[0] + 1;
}

void InputHeartbeat::end() {
    // Does not map, so an end() before the first begin() goes uncounted.
    if (counts_ != nullptr) counts_[1] = counts_[1] + 1;
}

InputHeartbeat::~InputHeartbeat() {
    if (counts_ != nullptr) ::munmap(const_cast<std::uint64_t*>(counts_), kBytes);
}

}  // namespace qel::fuzz
