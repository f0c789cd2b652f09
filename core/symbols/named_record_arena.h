// Named records, each stored with a copy of its name right behind it, in
// chunks released all at once. A look-up that reaches a record then finds
// the name it compares in the same or the next cache line, not in a text
// arena elsewhere in memory.
#pragma once

#include "core/symbols/bump_chunks.h"
#include "core/symbols/string_arena.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

namespace qel::core {

template <class Record>
class NamedRecordArena {
    static_assert(std::is_trivially_destructible_v<Record>, "records are dropped, never destroyed");

public:
    // Names are held to the same length as every other text of the symbol layer.
    static constexpr std::size_t kMaxNameLength = CStringArena::kMaxAllocation - 1;
    static constexpr std::size_t kChunkSize = 16384;

    NamedRecordArena() = default;
    NamedRecordArena(const NamedRecordArena&) = delete;
    NamedRecordArena& operator=(const NamedRecordArena&) = delete;

    // A value-initialised record whose `name` is a zero-terminated copy of
    // name; null when the name is too long or no chunk could be obtained.
    Record* create(std::string_view name) {
        if (name.size() > kMaxNameLength) return nullptr;
        std::byte* storage = chunks_.take(entryLength(name.size()));
        if (!storage) return nullptr;
        Record* record = ::new (storage) Record();
        char* text = reinterpret_cast<char*>(storage + sizeof(Record));
        if (!name.empty()) std::memcpy(text, name.data(), name.size());
        text[name.size()] = '\0';
        record->name = text;
        return record;
    }

    void releaseAll() { chunks_.releaseAll(); }
    std::size_t chunkCount() const { return chunks_.chunkCount(); }

private:
    // The record, its name and the zero, rounded up so that the next record
    // is aligned (chunks start aligned for any record).
    static constexpr std::size_t entryLength(std::size_t nameLength) {
        constexpr std::size_t a = alignof(Record);
        return (sizeof(Record) + nameLength + 1 + a - 1) / a * a;
    }
    static_assert(sizeof(Record) + kMaxNameLength + 1 <= kChunkSize, "the longest name fits a chunk");
    static_assert(alignof(Record) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    BumpChunks chunks_{kChunkSize};
};

}  // namespace qel::core
