/*
 * Copies texts into bump chunks; store takes its space through allocate, so the size limit there
 * reaches its callers as null.
 */
#include "core/symbols/string_arena.h"

#include <cstring>

namespace qel::core {

CStringArena::~CStringArena() = default;

char* CStringArena::allocate(std::size_t length) {
    if (length > kMaxAllocation) return nullptr;
    return reinterpret_cast<char*>(chunks_.take(length));
}

const char* CStringArena::store(std::string_view text) {
    char* copy = allocate(text.size() + 1);
    if (!copy) return nullptr;
    // Copies by length, since a string_view need not end in a zero.
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void CStringArena::releaseAll() { chunks_.releaseAll(); }
void CStringArena::recycleAll() { chunks_.recycleAll(); }

}  // namespace qel::core
