// Storage handed out front to back from chunks of one size and released all
// at once: a load costs one system allocation per chunk, not per record.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace qel::core {

using ChunkList = std::vector<std::unique_ptr<std::byte[]>>;

// A fresh chunk of size bytes appended to chunks, aligned for any object;
// null when memory ran out.
std::byte* appendChunk(ChunkList& chunks, std::size_t size);
// A chunk taken from spare (when it has one) or else a fresh one, appended
// to chunks; null when memory ran out.
std::byte* reuseOrAppendChunk(ChunkList& chunks, ChunkList& spare, std::size_t size);
// Moves every chunk of chunks to spare.
void keepChunks(ChunkList& chunks, ChunkList& spare);

class BumpChunks {
public:
    explicit BumpChunks(std::size_t chunkSize) : chunkSize_(chunkSize) {}
    BumpChunks(const BumpChunks&) = delete;
    BumpChunks& operator=(const BumpChunks&) = delete;

    // length bytes at the cursor, or in a fresh chunk when they do not fit
    // (the rest of the old chunk is abandoned: nothing spans chunks). Each
    // chunk starts aligned for any object. Null when length is 0 or more than
    // a chunk, or no chunk could be obtained.
    std::byte* take(std::size_t length);
    void releaseAll();
    // Like releaseAll, but the chunks are kept for the takes that follow: a
    // loader that fills and empties the same storage unit after unit touches
    // no fresh page and makes no system allocation after the first unit.
    void recycleAll();
    std::size_t chunkCount() const { return chunks_.size(); }
    std::size_t spareCount() const { return spare_.size(); }

private:
    std::size_t chunkSize_;
    ChunkList chunks_;
    ChunkList spare_;
    std::byte* cursor_ = nullptr;
    std::byte* end_ = nullptr;
};

}  // namespace qel::core
