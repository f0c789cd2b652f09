/*
 * Serves fixed-size map nodes from a free list and takes a new chunk from malloc when the list is
 * empty. A free node's first bytes hold the link to the next one. When the last live node comes
 * back, every chunk is freed.
 */
#include "core/debuginfo/name_node_pool.h"

#include <cstdlib>
#include <cstring>

namespace qel::core::debuginfo {
namespace {

// Nodes start one node's size into a chunk: the first word links the chunks.
constexpr std::size_t kNodesPerChunk = NameNodePool::kChunkSize / NameNodePool::kNodeSize - 1;

void* linkOf(void* at) {
    void* next = nullptr;
    std::memcpy(&next, at, sizeof next);
    return next;
}

void setLink(void* at, void* next) { std::memcpy(at, &next, sizeof next); }

}  // namespace

NameNodePool& nameNodePool() {
    static constinit NameNodePool pool;
    return pool;
}

void NameNodePool::refill() {
    auto* chunk = static_cast<std::byte*>(std::malloc(kChunkSize));
    if (!chunk) throw std::bad_alloc();
    setLink(chunk, chunkList_);
    chunkList_ = chunk;
    ++chunks_;
    std::byte* first = chunk + kNodeSize;
    // A chunk gives 65536 / 48 - 1 = 1364 nodes, linked in address order; the last one links to
    // the old list.
    for (std::size_t i = 0; i < kNodesPerChunk; ++i)
        setLink(first + i * kNodeSize, i + 1 < kNodesPerChunk ? first + (i + 1) * kNodeSize : freeList_);
    freeList_ = first;
}

void* NameNodePool::take() {
    if (!freeList_) refill();
    void* node = freeList_;
    freeList_ = linkOf(node);
    ++live_;
    return node;
}

void NameNodePool::give(void* node) noexcept {
    if (!node) return;
    setLink(node, freeList_);
    freeList_ = node;
    // At zero no node is in use, so freeing the chunks leaves no map with a dangling node.
    if (--live_ == 0) releaseChunks();
}

void NameNodePool::releaseChunks() noexcept {
    while (chunkList_) {
        void* next = linkOf(chunkList_);
        std::free(chunkList_);
        chunkList_ = next;
    }
    freeList_ = nullptr;
    chunks_ = 0;
}

}  // namespace qel::core::debuginfo
