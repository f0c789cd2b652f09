// The reserved-word list: part A ignores letter case (mnemonics, registers),
// part B compares exactly (type words, condition names, directives).
#pragma once

#include "core/symbols/fixed_pool.h"
#include "core/symbols/indexed_list.h"
#include "core/symbols/string_arena.h"

#include <string_view>

namespace qel::core {

struct ReservedWord {
    const char* text = nullptr;
    ReservedWord* next = nullptr;
};

class ReservedWordList {
public:
    // Adds every word and sorts both parts; false at the first word that
    // cannot be added (the words so far stay, unsorted).
    bool fill(TypedPool<ReservedWord>& pool, CStringArena& arena);
    bool isReserved(std::string_view name) const;

private:
    bool add(RecordList<ReservedWord>& part, std::string_view word, TypedPool<ReservedWord>& pool,
             CStringArena& arena);

    RecordList<ReservedWord> anyCase_;
    RecordIndex<ReservedWord> anyCaseIndex_;
    RecordList<ReservedWord> exact_;
    RecordIndex<ReservedWord> exactIndex_;
};

}  // namespace qel::core
