/*
 * Hands out equal-sized records from chunks through a free list threaded through the unused
 * records themselves. Alloc takes the head and calls Refill when the list is empty, and Free puts
 * a record back as the new head.
 */
#include "core/symbols/fixed_pool.h"

#include <cstring>

namespace qel::core {

CFixedPool::CFixedPool(std::size_t recordSize)
    : recordSize_(recordSize < sizeof(void*) ? sizeof(void*) : recordSize) {}

CFixedPool::~CFixedPool() = default;

bool CFixedPool::Refill() {
    const std::size_t n = recordsPerChunk();
    if (n == 0) return false;
    std::byte* base = reuseOrAppendChunk(chunks_, spare_, kChunkSize);
    if (!base) return false;
    for (std::size_t i = 0; i < n; ++i) {
        // The chunk's last record links to the old list, so a Refill with records still free loses
        // none. With 16-byte records, record 0 of 512 points to byte 16.
        void* next = i + 1 < n ? base + (i + 1) * recordSize_ : freeList_;
        std::memcpy(base + i * recordSize_, &next, sizeof next);
    }
    freeList_ = base;
    return true;
}

void* CFixedPool::Alloc() {
    if (!freeList_ && !Refill()) return nullptr;
    void* record = freeList_;
    std::memcpy(&freeList_, record, sizeof freeList_);
    return record;
}

void CFixedPool::Free(void* record) {
    if (!record) return;
    std::memcpy(record, &freeList_, sizeof freeList_);
    freeList_ = record;
}

void CFixedPool::releaseAll() {
    chunks_.clear();
    spare_.clear();
    freeList_ = nullptr;
    ++generation_;
}

void CFixedPool::recycleAll() {
    keepChunks(chunks_, spare_);
    freeList_ = nullptr;
    ++generation_;
}

}  // namespace qel::core
