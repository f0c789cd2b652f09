#include "core/debuginfo/block_arena.h"

#include <sys/mman.h>

#include <cstring>

namespace qel::core::debuginfo {
namespace {

// Address space only: pages take memory once a block on them is used. A
// program's lists take tens of megabytes; what does not fit comes from the
// pools and the heap, and the arena is then not released in one step.
constexpr std::size_t kReserve = std::size_t{1} << 34;

BlockArena* existingArena = nullptr;
BlockArena* currentArena = nullptr;

// The same classes as the pools up to 64 bytes, then powers of two.
constexpr std::size_t kSmallClasses[] = {8, 16, 32, 40, 48, 64};
constexpr std::size_t kSmallCount = sizeof kSmallClasses / sizeof kSmallClasses[0];

}  // namespace

BlockArena::BlockArena() {
    if (existingArena) return;
    void* area = ::mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (area == MAP_FAILED) return;
    base_ = static_cast<std::byte*>(area);
    reserved_ = kReserve;
    existingArena = this;
}

BlockArena::~BlockArena() {
    if (!base_) return;
    if (currentArena == this) currentArena = nullptr;
    existingArena = nullptr;
    ::munmap(base_, reserved_);
}

BlockArena* BlockArena::existing() { return existingArena; }
BlockArena* BlockArena::current() { return currentArena; }

BlockArena::Use::Use(BlockArena* arena) : previous_(currentArena) {
    currentArena = arena && arena->usable() ? arena : nullptr;
}

BlockArena::Use::~Use() { currentArena = previous_; }

std::size_t BlockArena::classOf(std::size_t bytes) {
    for (std::size_t c = 0; c < kSmallCount; ++c)
        if (bytes <= kSmallClasses[c]) return c;
    std::size_t c = kSmallCount;
    for (std::size_t size = 128; size < bytes && c < kClasses; size *= 2) ++c;
    return c;
}

std::size_t BlockArena::classBytes(std::size_t sizeClass) {
    return sizeClass < kSmallCount ? kSmallClasses[sizeClass] : std::size_t{128} << (sizeClass - kSmallCount);
}

void* BlockArena::take(std::size_t bytes) noexcept {
    const std::size_t c = classOf(bytes);
    if (!base_ || c >= kClasses) return nullptr;
    ++live_;
    if (void* block = free_[c]) {
        std::memcpy(&free_[c], block, sizeof(void*));
        return block;
    }
    const std::size_t size = classBytes(c);
    const std::size_t align = size % 16 == 0 ? 16 : 8;
    const std::size_t at = (used_ + align - 1) / align * align;
    if (at > reserved_ || size > reserved_ - at) {
        --live_;
        return nullptr;
    }
    used_ = at + size;
    return base_ + at;
}

void BlockArena::give(void* block, std::size_t bytes) noexcept {
    const std::size_t c = classOf(bytes);
    std::memcpy(block, &free_[c], sizeof(void*));
    free_[c] = block;
    --live_;
}

}  // namespace qel::core::debuginfo
