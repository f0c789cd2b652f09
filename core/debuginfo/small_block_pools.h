// Storage for the small blocks a loaded program is made of: name-map nodes,
// one per name a class defines, the name lists of scopes and the short
// pointer lists of records (a variable's location steps, a function's
// parameters, a scope's sub-scopes). A program has hundreds of thousands of
// each; taken from the general heap they cost a heap header apiece and, when
// the program is released, a free apiece that the heap later has to merge.
// Here each size class (8, 16, 32, 40, 48 and 64 bytes) takes blocks from 64 KB
// chunks, a freed block goes back on its class's list, and a class's chunks
// go back at once when its last block has been handed back (as when the
// loaded program goes).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace qel::core::debuginfo {

class BlockPool {
public:
    static constexpr std::size_t kChunkSize = 65536;

    explicit constexpr BlockPool(std::size_t blockSize) : blockSize_(blockSize) {}

    // One block; throws std::bad_alloc.
    void* take();
    void give(void* block) noexcept;
    std::size_t blockSize() const { return blockSize_; }
    std::size_t liveBlocks() const { return live_; }
    std::size_t chunkCount() const { return chunks_; }

private:
    void refill();
    void releaseChunks() noexcept;

    // Plain members only: a pool has no destructor to run, so records that
    // outlive it at process exit still find it whole.
    std::size_t blockSize_;
    void* freeList_ = nullptr;
    void* chunkList_ = nullptr;  // each chunk's first word links the next
    // The newest chunk's blocks never handed out yet, taken in order: a
    // fresh chunk costs one allocation, not a pass over all its blocks (a
    // unit's records are released unit by unit, so chunks come and go often).
    std::byte* untouched_ = nullptr;
    std::byte* untouchedEnd_ = nullptr;
    std::size_t live_ = 0;
    std::size_t chunks_ = 0;
};

// The largest block the pools serve; larger ones come from the heap.
inline constexpr std::size_t kLargestPooledBlock = 64;

// The pool of the smallest class that holds `bytes` (at most
// kLargestPooledBlock).
BlockPool& blockPoolFor(std::size_t bytes);

// A block of at most kLargestPooledBlock bytes from the current block arena
// (block_arena.h), else from its pool; throws std::bad_alloc. A block goes
// back to the arena whose range holds it, else to its pool.
void* takeSmallBlock(std::size_t bytes);
void giveSmallBlock(void* block, std::size_t bytes) noexcept;
// A larger block (aligned for any list entry) from the current arena, else
// from the heap.
void* takeLargeBlock(std::size_t bytes);
void giveLargeBlock(void* block, std::size_t bytes) noexcept;

// The allocator of the name maps and record lists: blocks up to
// kLargestPooledBlock bytes from the pools, larger ones from the heap.
template <class T>
struct SmallBlockAllocator {
    using value_type = T;
    SmallBlockAllocator() noexcept = default;
    template <class U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (alignof(T) > 16) return std::allocator<T>().allocate(n);
        if (pooled(n)) return static_cast<T*>(takeSmallBlock(n * sizeof(T)));
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(takeLargeBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (alignof(T) > 16) std::allocator<T>().deallocate(p, n);
        else if (pooled(n)) giveSmallBlock(p, n * sizeof(T));
        else giveLargeBlock(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const SmallBlockAllocator<U>&) const noexcept {
        return true;
    }

private:
    static bool pooled(std::size_t n) { return n <= kLargestPooledBlock / sizeof(T); }
};

// The pointer lists of records: most hold one to eight entries.
template <class T>
using SmallList = std::vector<T, SmallBlockAllocator<T>>;

}  // namespace qel::core::debuginfo
