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

std::byte* BumpChunks::take(std::size_t length) {
    if (length == 0 || length > chunkSize_) return nullptr;
    if (static_cast<std::size_t>(end_ - cursor_) < length) {
        std::byte* chunk = appendChunk(chunks_, chunkSize_);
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
    cursor_ = end_ = nullptr;
}

}  // namespace qel::core
