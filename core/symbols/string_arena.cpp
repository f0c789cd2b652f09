#include "core/symbols/string_arena.h"

#include <cstring>
#include <new>

namespace qel::core {

CStringArena::~CStringArena() = default;

char* CStringArena::allocate(std::size_t length) {
    if (length == 0 || length > kMaxAllocation) return nullptr;
    if (static_cast<std::size_t>(end_ - cursor_) < length) {
        // The rest of the old chunk is abandoned: texts never span chunks.
        std::unique_ptr<char[]> chunk(new (std::nothrow) char[kChunkSize]);
        if (!chunk) return nullptr;
        try {
            chunks_.push_back(std::move(chunk));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        cursor_ = chunks_.back().get();
        end_ = cursor_ + kChunkSize;
    }
    char* text = cursor_;
    cursor_ += length;
    return text;
}

const char* CStringArena::store(std::string_view text) {
    char* copy = allocate(text.size() + 1);
    if (!copy) return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void CStringArena::releaseAll() {
    chunks_.clear();
    cursor_ = end_ = nullptr;
}

}  // namespace qel::core
