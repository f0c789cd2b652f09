#include "core/debuginfo/small_block_pools.h"

#include <cstdlib>
#include <cstring>

#include "core/debuginfo/block_arena.h"

namespace qel::core::debuginfo {
namespace {

// Blocks start one block into a chunk (at least 16 bytes, so that every
// block keeps the chunk's alignment): the first word links the chunks.
std::size_t headOf(std::size_t blockSize) { return blockSize < 16 ? 16 : blockSize; }

void* linkOf(void* at) {
    void* next = nullptr;
    std::memcpy(&next, at, sizeof next);
    return next;
}

void setLink(void* at, void* next) { std::memcpy(at, &next, sizeof next); }

// One pointer: most records' lists hold a single entry (a variable's one
// location step, a block's one sub-block).
constinit BlockPool pool8(8);
constinit BlockPool pool16(16);
constinit BlockPool pool32(32);
// The size of a scope's name list, one per scope and kind of name.
constinit BlockPool pool40(40);
constinit BlockPool pool48(48);
constinit BlockPool pool64(64);

}  // namespace

BlockPool& blockPoolFor(std::size_t bytes) {
    if (bytes <= 8) return pool8;
    if (bytes <= 16) return pool16;
    if (bytes <= 32) return pool32;
    if (bytes <= 40) return pool40;
    if (bytes <= 48) return pool48;
    return pool64;
}

void BlockPool::refill() {
    auto* chunk = static_cast<std::byte*>(std::malloc(kChunkSize));
    if (!chunk) throw std::bad_alloc();
    setLink(chunk, chunkList_);
    chunkList_ = chunk;
    ++chunks_;
    untouched_ = chunk + headOf(blockSize_);
    untouchedEnd_ = untouched_ + (kChunkSize - headOf(blockSize_)) / blockSize_ * blockSize_;
}

void* BlockPool::take() {
    void* block = freeList_;
    if (block) {
        freeList_ = linkOf(block);
    } else {
        if (untouched_ == untouchedEnd_) refill();
        block = untouched_;
        untouched_ += blockSize_;
    }
    ++live_;
    return block;
}

void BlockPool::give(void* block) noexcept {
    if (!block) return;
    setLink(block, freeList_);
    freeList_ = block;
    if (--live_ == 0) releaseChunks();
}

void BlockPool::releaseChunks() noexcept {
    while (chunkList_) {
        void* next = linkOf(chunkList_);
        std::free(chunkList_);
        chunkList_ = next;
    }
    freeList_ = nullptr;
    untouched_ = untouchedEnd_ = nullptr;
    chunks_ = 0;
}

void* takeSmallBlock(std::size_t bytes) {
    if (BlockArena* arena = BlockArena::current()) {
        if (void* block = arena->take(bytes)) return block;
        arena->noteOverflow();
    }
    return blockPoolFor(bytes).take();
}

void giveSmallBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (BlockArena* arena = BlockArena::existing(); arena && arena->holds(block)) arena->give(block, bytes);
    else blockPoolFor(bytes).give(block);
}

void* takeLargeBlock(std::size_t bytes) {
    if (BlockArena* arena = BlockArena::current()) {
        if (void* block = arena->take(bytes)) return block;
        arena->noteOverflow();
    }
    return ::operator new(bytes);
}

void giveLargeBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (BlockArena* arena = BlockArena::existing(); arena && arena->holds(block)) arena->give(block, bytes);
    else ::operator delete(block);
}

}  // namespace qel::core::debuginfo
