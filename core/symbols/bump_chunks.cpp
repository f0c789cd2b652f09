/*
 * Serves byte runs from equal chunks by moving a cursor, and either frees used chunks or keeps
 * them as spares. cursor_ and end_ bound the free part of the newest chunk; both are null before
 * the first take and after a release or recycle, so the next take sees no room and fetches a
 * chunk.
 */
#include "core/symbols/bump_chunks.h"

#include <new>

namespace qel::core {

std::byte* appendChunk(ChunkList& chunks, std::size_t size) {
    std::unique_ptr<std::byte[]> chunk(new (std::nothrow) std::byte[size]);
    if (!chunk) return nullptr;
    try {
        chunks.push_back(std::move(chunk));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return chunks.back().get();
}

std::byte* reuseOrAppendChunk(ChunkList& chunks, ChunkList& spare, std::size_t size) {
    if (spare.empty()) return appendChunk(chunks, size);
    try {
        // If push_back throws, the chunk is still owned by spare; pop_back then removes only the
        // emptied pointer.
        chunks.push_back(std::move(spare.back()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    spare.pop_back();
    return chunks.back().get();
}

void keepChunks(ChunkList& chunks, ChunkList& spare) {
    if (spare.empty()) {
        spare.swap(chunks);
    } else {
        try {
            // Room is reserved first, so the moves below cannot throw halfway.
            spare.reserve(spare.size() + chunks.size());
        } catch (const std::bad_alloc&) {
            chunks.clear();  // no room to remember them: they are freed
            return;
        }
        for (auto& chunk : chunks) spare.push_back(std::move(chunk));
    }
    chunks.clear();
}

std::byte* BumpChunks::take(std::size_t length) {
    if (length == 0 || length > chunkSize_) return nullptr;
    if (static_cast<std::size_t>(end_ - cursor_) < length) {
        std::byte* chunk = reuseOrAppendChunk(chunks_, spare_, chunkSize_);
        if (!chunk) return nullptr;
        cursor_ = chunk;
        end_ = cursor_ + chunkSize_;
    }
    std::byte* taken = cursor_;
    cursor_ += length;
    return taken;
}

void BumpChunks::releaseAll() {
    chunks_.clear();
    spare_.clear();
    cursor_ = end_ = nullptr;
}

void BumpChunks::recycleAll() {
    keepChunks(chunks_, spare_);
    cursor_ = end_ = nullptr;
}

}  // namespace qel::core
