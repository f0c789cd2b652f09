/*
 * Collects the built-in words in two lists, one compared without regard to letter case and one
 * exactly, and tells whether a name is among them. fill has to succeed before isReserved can
 * answer, because look-ups go through the indexes it builds last.
 */
#include "core/symbols/reserved_words.h"

#include "core/symbols/name_compare.h"
#include "core/symbols/reserved_words_data.h"

namespace qel::core {

bool ReservedWordList::add(RecordList<ReservedWord>& part, std::string_view word,
                           TypedPool<ReservedWord>& pool, CStringArena& arena) {
    ReservedWord* record = pool.create();
    if (!record) return false;
    // The record joins the list only once its text is stored, so no listed word has a null text.
    record->text = arena.store(word);
    if (!record->text) return false;
    part.append(record);
    return true;
}

bool ReservedWordList::fill(TypedPool<ReservedWord>& pool, CStringArena& arena) {
    for (auto w : reserved::kMnemonics)
        if (!add(anyCase_, w, pool, arena)) return false;
    for (auto w : reserved::kRegisters)
        if (!add(anyCase_, w, pool, arena)) return false;
    for (auto w : reserved::kTypeWords)
        if (!add(exact_, w, pool, arena)) return false;
    for (auto w : reserved::kConditions)
        if (!add(exact_, w, pool, arena)) return false;
    for (auto w : reserved::kDirectives)
        if (!add(exact_, w, pool, arena)) return false;
    // Each index is sorted by the same comparison isReserved searches it with; changing one side
    // alone would make look-ups miss words.
    return anyCaseIndex_.build(anyCase_,
                               [](const ReservedWord* a, const ReservedWord* b) {
                                   return compareNoCase(a->text, b->text) < 0;
                               }) &&
           exactIndex_.build(exact_, [](const ReservedWord* a, const ReservedWord* b) {
               return compareExact(a->text, b->text) < 0;
           });
}

bool ReservedWordList::isReserved(std::string_view name) const {
    if (anyCaseIndex_.find([&](const ReservedWord& w) { return compareNoCase(name, w.text); }))
        return true;
    return exactIndex_.find([&](const ReservedWord& w) { return compareExact(name, w.text); }) !=
           nullptr;
}

}  // namespace qel::core
