// Ordered name maps shared by the type records and the scope-name tables:
// names compare byte by byte as unsigned values, a prefix first; equal names
// are all kept, each new one behind those already there. Keys are pointers to
// texts the map does not own.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "core/debuginfo/small_block_pools.h"
#include "platform/portable_types.h"

namespace qel::core {
class CStringArena;
}

struct NameLess {
    bool operator()(const char* a, const char* b) const {
        return std::strcmp(a ? a : "", b ? b : "") < 0;
    }
};

using CVNameIdMap =
    std::multimap<const char*, std::uint32_t, NameLess,
                  qel::core::debuginfo::SmallBlockAllocator<std::pair<const char* const, std::uint32_t>>>;

inline bool sameName(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// The one empty text that copies without a name point to.
QEL_EXPORT const char* sharedEmptyText();

// A copy of the name in the arena; null or empty names give the shared empty
// text. A name longer than an arena can hold is cut to the longest that fits.
QEL_EXPORT const char* copyNameInto(const char* name, qel::core::CStringArena& arena);
