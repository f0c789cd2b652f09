// Texts of one owner, stored back to back with their terminating zero in
// 8192-byte chunks and released all at once.
#pragma once

#include "core/symbols/bump_chunks.h"

#include <cstddef>
#include <string_view>

namespace qel::core {

class CStringArena {
public:
    static constexpr std::size_t kChunkSize = 8192;
    // The longest allocation, terminating zero included: a text of 8187
    // characters is the longest that can be stored.
    static constexpr std::size_t kMaxAllocation = 8188;

    CStringArena() = default;
    virtual ~CStringArena();
    CStringArena(const CStringArena&) = delete;
    CStringArena& operator=(const CStringArena&) = delete;

    // length counts the terminating zero; null when too long or out of memory.
    char* allocate(std::size_t length);
    // A zero-terminated copy of the text, or null.
    const char* store(std::string_view text);
    void releaseAll();
    // Releases every text but keeps the chunks for the texts that follow.
    void recycleAll();

    std::size_t chunkCount() const { return chunks_.chunkCount(); }

private:
    BumpChunks chunks_{kChunkSize};
};

}  // namespace qel::core
