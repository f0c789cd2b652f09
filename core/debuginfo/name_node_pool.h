// Storage for the nodes of the name maps. A loaded program has hundreds of
// thousands of them, one per name a scope or class defines; taken one by one
// from the general heap they cost a heap header each and, when the program
// is released, one free each. Here they come from large chunks, a freed node
// goes back on a list, and the chunks go back all at once when the last node
// of the process has been handed back (as when the loaded program goes).
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace qel::core::debuginfo {

class NameNodePool {
public:
    static constexpr std::size_t kNodeSize = 48;
    static constexpr std::size_t kChunkSize = 65536;

    // A node of at most kNodeSize bytes; throws std::bad_alloc.
    void* take();
    void give(void* node) noexcept;
    std::size_t liveNodes() const { return live_; }
    std::size_t chunkCount() const { return chunks_; }

private:
    void refill();
    void releaseChunks() noexcept;

    // Plain members only: the pool has no destructor to run, so maps that
    // outlive it at process exit still find it whole.
    void* freeList_ = nullptr;
    void* chunkList_ = nullptr;  // each chunk's first word links the next
    std::size_t live_ = 0;
    std::size_t chunks_ = 0;
};

NameNodePool& nameNodePool();

// The allocator of the name maps: single nodes from the pool, anything else
// (never asked for by a node-based map) from the heap.
template <class T>
struct NameNodeAllocator {
    using value_type = T;
    NameNodeAllocator() noexcept = default;
    template <class U>
    NameNodeAllocator(const NameNodeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1 && sizeof(T) <= NameNodePool::kNodeSize && alignof(T) <= alignof(std::max_align_t))
            return static_cast<T*>(nameNodePool().take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1 && sizeof(T) <= NameNodePool::kNodeSize && alignof(T) <= alignof(std::max_align_t))
            nameNodePool().give(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const NameNodeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace qel::core::debuginfo
