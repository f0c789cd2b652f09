// Fixed-size record pools: records are carved from 8192-byte chunks and never
// freed one by one; the whole pool goes at once when a loaded program is
// dropped, so a load costs one system allocation per chunk, not per record.
#pragma once

#include "core/symbols/bump_chunks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace qel::core {

class CFixedPool {
public:
    static constexpr std::size_t kChunkSize = 8192;

    explicit CFixedPool(std::size_t recordSize);
    virtual ~CFixedPool();
    CFixedPool(const CFixedPool&) = delete;
    CFixedPool& operator=(const CFixedPool&) = delete;

    // One record's storage, or null when no chunk could be obtained.
    void* Alloc();
    // Obtains one more chunk and puts all its records on the free list.
    bool Refill();
    // Hands one record back to the free list.
    void Free(void* record);
    // Frees every chunk; every record handed out becomes invalid at once.
    void releaseAll();
    // Every record handed out becomes invalid at once, as with releaseAll,
    // but the chunks are kept for the records that follow.
    void recycleAll();

    std::size_t recordSize() const { return recordSize_; }
    std::size_t recordsPerChunk() const { return kChunkSize / recordSize_; }
    std::size_t chunkCount() const { return chunks_.size(); }
    std::size_t spareCount() const { return spare_.size(); }
    // Counts releaseAll calls: a holder of records remembers it to know
    // whether they are still there.
    std::uint64_t generation() const { return generation_; }

private:
    std::size_t recordSize_;
    ChunkList chunks_;  // newest last
    ChunkList spare_;   // kept by recycleAll, taken before fresh ones
    // First unused record; each unused record's first word holds the next.
    void* freeList_ = nullptr;
    std::uint64_t generation_ = 0;
};

// A pool of one record type. Records whose destructor matters are remembered
// and destroyed when the pool is released; plain records are simply dropped.
template <class T>
class TypedPool {
public:
    TypedPool() : pool_(sizeof(T) < sizeof(void*) ? sizeof(void*) : roundUp(sizeof(T))) {}
    ~TypedPool() { releaseAll(); }
    TypedPool(const TypedPool&) = delete;
    TypedPool& operator=(const TypedPool&) = delete;

    template <class... Args>
    T* create(Args&&... args) {
        void* storage = pool_.Alloc();
        if (!storage) return nullptr;
        if constexpr (!std::is_trivially_destructible_v<T>) {
            try {
                live_.push_back(static_cast<T*>(storage));
            } catch (const std::bad_alloc&) {
                pool_.Free(storage);
                return nullptr;
            }
        }
        return ::new (storage) T(std::forward<Args>(args)...);
    }

    void releaseAll() {
        destroyLive();
        pool_.releaseAll();
    }
    void recycleAll() {
        destroyLive();
        pool_.recycleAll();
    }

    const CFixedPool& pool() const { return pool_; }

private:
    void destroyLive() {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (T* record : live_) record->~T();
            live_.clear();
        }
    }
    static constexpr std::size_t roundUp(std::size_t n) {
        constexpr std::size_t a = alignof(T) > alignof(void*) ? alignof(T) : alignof(void*);
        return (n + a - 1) / a * a;
    }
    CFixedPool pool_;
    std::vector<T*> live_;
};

}  // namespace qel::core
