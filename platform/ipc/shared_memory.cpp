#include "platform/ipc/shared_memory.h"

#include "platform/ipc/ipc_name.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qel::ipc {
namespace {

// Enough for a name that keeps being removed by closing peers between our
// open and our lock; each retry means another process finished with it.
constexpr int kOpenAttempts = 16;

bool sizeAtLeast(int fd, std::size_t size) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    if (static_cast<std::size_t>(st.st_size) >= size) return true;
    return ftruncate(fd, static_cast<off_t>(size)) == 0;
}

void* mapShared(int fd, std::size_t size) {
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return view == MAP_FAILED ? nullptr : view;
}

}  // namespace

std::optional<SharedMemory> SharedMemory::createOrOpen(std::string_view name, std::size_t size,
                                                       const Initialiser& initialise) {
    return createOrOpen(IpcKind::Section, name, size, initialise);
}

std::optional<SharedMemory> SharedMemory::createOrOpen(IpcKind kind, std::string_view name,
                                                       std::size_t size, const Initialiser& initialise) {
    auto posixName = posixIpcName(kind, name);
    if (!posixName || size == 0) return std::nullopt;

    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        auto file = ShmFile::createOrOpen(*posixName);
        if (!file) return std::nullopt;

        if (file->tryLockExclusive()) {
            // Nobody else has it open: new, or left over by processes that died.
            if (!file->stillNamed()) continue;
            if (ftruncate(file->fd(), 0) != 0 ||
                ftruncate(file->fd(), static_cast<off_t>(size)) != 0) {
                return std::nullopt;
            }
            void* view = mapShared(file->fd(), size);
            if (!view) return std::nullopt;
            if (initialise) initialise({static_cast<std::byte*>(view), size});
            // Now others may join; ours stays a shared claim like theirs.
            if (!file->lockShared()) {
                munmap(view, size);
                return std::nullopt;
            }
            return SharedMemory(std::move(*file), view, size, false);
        }

        // In use: join the users once any creator or closer is done with it.
        if (!file->lockShared()) return std::nullopt;
        if (!file->stillNamed()) continue;  // its last user removed it meanwhile
        if (!sizeAtLeast(file->fd(), size)) return std::nullopt;
        void* view = mapShared(file->fd(), size);
        if (!view) return std::nullopt;
        return SharedMemory(std::move(*file), view, size, true);
    }
    return std::nullopt;
}

SharedMemory::SharedMemory(ShmFile file, void* view, std::size_t size, bool existed)
    : file_(std::move(file)), view_(view), size_(size), existed_(existed) {}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : file_(std::move(other.file_)),
      view_(std::exchange(other.view_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      existed_(other.existed_) {
    other.file_.reset();
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::move(other.file_);
        other.file_.reset();
        view_ = std::exchange(other.view_, nullptr);
        size_ = std::exchange(other.size_, 0);
        existed_ = other.existed_;
    }
    return *this;
}

SharedMemory::~SharedMemory() { close(); }

void SharedMemory::close() {
    if (view_) munmap(view_, size_);
    view_ = nullptr;
    size_ = 0;
    if (!file_) return;
    file_->unlock();
    // Only the last user gets the exclusive lock; it removes the name.
    if (file_->tryLockExclusive()) file_->unlinkName();
    file_.reset();
}

}  // namespace qel::ipc
