// Look-ups and enumerations of the name tables, in their orders of preference.
#include "core/symbols/name_compare.h"
#include "core/symbols/symbol_tables.h"
#include "core/symbols/symbol_tables_state.h"

namespace qel::core {
namespace {

// A missing table counts as no match, so the searches can hand over table pointers untested.
const SymbolEntry* findName(const SymbolTable* table, const NameKey& name) {
    if (!table) return nullptr;
    return table->byName.find(name);
}

// Treats a missing table as findName does, but searches by value.
const SymbolEntry* findValue(const SymbolTable* table, std::uint32_t value) {
    if (!table) return nullptr;
    return table->byValue.find(value);
}

// Numbers the loaded table's entries first and the user table's after them, each in the order of
// its name index. With 3 loaded entries, n = 2 is the last loaded one and n = 4 is entry 1 of the
// user table. Both tables must exist, even when n falls within the first. The return type follows
// the table, so symbols, labels and bits share this code.
template <class Table>
auto nthAcross(const Table* loaded, const Table* user, std::int64_t n) -> decltype(loaded->byName.nth(n)) {
    if (!loaded || !user || n < 0) return nullptr;
    const std::int64_t loadedCount = loaded->byName.size();
    return n < loadedCount ? loaded->byName.nth(n) : user->byName.nth(n - loadedCount);
}

}  // namespace

// The current object's tables of the preferred kind come first (object mode
// only), then the loaded and user tables of that kind, then the same for the
// other kind, and last every object's tables (or the single local tables).
template <class Find>
const SymbolEntry* SymbolTables::searchInOrder(Prefer prefer, Find find) const {
    if (!tables_) return nullptr;
    const Tables& t = *tables_;
    // Outside object mode a current object plays no part in the search.
    const ObjectEntry* current = inObjectMode() ? t.objects.current : nullptr;
    // One kind is finished before the other starts: with labels preferred, a label in the user
    // table wins over a symbol in the current object.
    for (Prefer kind : {prefer, other(prefer)}) {
        if (auto* e = find(objectTable(current, kind))) return e;
        if (auto* e = find(t.syms(kind))) return e;
        if (auto* e = find(t.users(kind))) return e;
    }
    // This is a second loop so that a match of either kind in the tables above beats one found
    // here, even one of the preferred kind.
    for (Prefer kind : {prefer, other(prefer)}) {
        if (inObjectMode()) {
            // If the current object is in this list it is searched again without effect, since a
            // match in it would have returned above.
            for (const ObjectEntry* o = t.objects.list.first; o; o = o->next)
                if (auto* e = find(objectTable(o, kind))) return e;
        } else if (auto* e = find(t.singles(kind))) {
            return e;
        }
    }
    return nullptr;
}

// Bits have no preferred kind, so one pass is enough: current object, loaded, user, then the
// objects in list order. The mode is not asked, unlike in searchInOrder; a current object is
// enough. The find passed in must accept a null table, because the loaded, user and object tables
// are not tested here.
template <class Find>
const BitSymbolEntry* SymbolTables::searchBits(Find find) const {
    if (!tables_) return nullptr;
    const Tables& t = *tables_;
    if (t.objects.current)
        if (auto* e = find(t.objects.current->bits)) return e;
    if (auto* e = find(t.loadedBits)) return e;
    if (auto* e = find(t.userBits)) return e;
    for (const ObjectEntry* o = t.objects.list.first; o; o = o->next)
        if (auto* e = find(o->bits)) return e;
    return nullptr;
}

const SymbolEntry* SymbolTables::valToSym(std::uint32_t value, Prefer prefer) const {
    return searchInOrder(prefer, [&](const SymbolTable* table) { return findValue(table, value); });
}

const SymbolEntry* SymbolTables::symToVal(std::string_view name, Prefer prefer) const {
    // Built once outside the lambda, as one search may try the same key on many tables.
    const NameKey key(name);
    return searchInOrder(prefer, [&](const SymbolTable* table) { return findName(table, key); });
}

const BitSymbolEntry* SymbolTables::valToBit(std::uint32_t address, std::uint32_t bit) const {
    return searchBits([&](const BitSymbolTable* table) -> const BitSymbolEntry* {
        if (!table) return nullptr;
        // Address and bit are joined into the one key that the value index is searched by.
        return table->byValue.find(bitKey(address, bit));
    });
}

const BitSymbolEntry* SymbolTables::bitToVal(std::string_view name) const {
    const NameKey key(name);
    return searchBits([&](const BitSymbolTable* table) -> const BitSymbolEntry* {
        if (!table) return nullptr;
        return table->byName.find(key);
    });
}

// Looks at fewer tables than symToVal: in object mode, a symbol held only by an object gives false
// here though symToVal can find it.
bool SymbolTables::symExists(std::string_view name) const {
    if (!tables_) return false;
    const NameKey key(name);
    return findName(tables_->loadedSyms, key) || findName(tables_->userSyms, key) ||
           (!inObjectMode() && findName(tables_->singleLocalSyms, key));
}

// Covers labels with the same reach as symExists, so labels held only by objects do not count.
bool SymbolTables::labelExists(std::string_view name) const {
    if (!tables_) return false;
    const NameKey key(name);
    return findName(tables_->loadedLabels, key) || findName(tables_->userLabels, key) ||
           (!inObjectMode() && findName(tables_->singleLocalLabels, key));
}

// Objects' own bits are left out, so bitToVal may find a name for which this returns false.
bool SymbolTables::bitExists(std::string_view name) const {
    if (!tables_) return false;
    const NameKey key(name);
    auto find = [&](const BitSymbolTable* table) { return table->byName.find(key); };
    return find(tables_->loadedBits) || find(tables_->userBits);
}

const SymbolEntry* SymbolTables::globalSym(std::int64_t n) const {
    return tables_ ? nthAcross(tables_->loadedSyms, tables_->userSyms, n) : nullptr;
}

const SymbolEntry* SymbolTables::globalLabel(std::int64_t n) const {
    return tables_ ? nthAcross(tables_->loadedLabels, tables_->userLabels, n) : nullptr;
}

const BitSymbolEntry* SymbolTables::globalBit(std::int64_t n) const {
    return tables_ ? nthAcross(tables_->loadedBits, tables_->userBits, n) : nullptr;
}

// What n counts depends on the state: the current object's symbols in object mode, the single
// local table otherwise. A position kept by a caller loses its meaning when the mode or the
// current object changes.
const SymbolEntry* SymbolTables::localSym(std::int64_t n) const {
    if (!tables_) return nullptr;
    const SymbolTable* table = inObjectMode()
                                   ? objectTable(tables_->objects.current, Prefer::Symbols)
                                   : tables_->singleLocalSyms;
    return table ? table->byName.nth(n) : nullptr;
}

const SymbolEntry* SymbolTables::localLabel(std::int64_t n) const {
    if (!tables_) return nullptr;
    const SymbolTable* table = inObjectMode()
                                   ? objectTable(tables_->objects.current, Prefer::Labels)
                                   : tables_->singleLocalLabels;
    return table ? table->byName.nth(n) : nullptr;
}

// Bits have no single local table to fall back on, so without a current object there is no local
// bit in either mode.
const BitSymbolEntry* SymbolTables::localBit(std::int64_t n) const {
    if (!tables_ || !tables_->objects.current) return nullptr;
    return tables_->objects.current->bits->byName.nth(n);
}

}  // namespace qel::core
