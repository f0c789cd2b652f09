/*
 * Makes name copies that live in an arena and never come back null.
 */
#include "core/debuginfo/name_map.h"

#include <string_view>

#include "core/symbols/string_arena.h"

const char* sharedEmptyText() {
    static const char empty[] = "";
    return empty;
}

const char* copyNameInto(const char* name, qel::core::CStringArena& arena) {
    if (!name || !*name) return sharedEmptyText();
    std::string_view text(name);
    if (text.size() >= qel::core::CStringArena::kMaxAllocation)
        text = text.substr(0, qel::core::CStringArena::kMaxAllocation - 1);
    const char* stored = arena.store(text);
    // A store that fails gives the empty text, so callers need no null check.
    return stored ? stored : sharedEmptyText();
}
