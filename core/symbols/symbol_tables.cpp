/*
 * Creates the table set, fills it during a load and indexes it afterwards. Adds create a record in
 * a pool or record arena together with its name, then append it to the list of the chosen table,
 * which lookups by name or value cannot use until it has been sorted. Loaded and local names
 * therefore wait for sortAll, while a user definition sorts its own table at once. Which table
 * takes a local name depends on the object-local mode and on the current object. The order is
 * init, mode, adds, sortAll, and clear drops the lot.
 */
#include "core/symbols/symbol_tables.h"

#include "core/symbols/name_compare.h"
#include "core/symbols/reserved_words_data.h"
#include "core/symbols/symbol_tables_state.h"

#include <new>

namespace qel::core {

// Defaulted here rather than in the header because the unique_ptr member needs the complete Tables
// type, which the header only declares.
SymbolTables::SymbolTables() = default;
SymbolTables::~SymbolTables() { clear(); }

// The instance is built on the first call and lives until program exit, when its destructor
// releases the records and names.
SymbolTables& symbolTables() {
    static SymbolTables tables;
    return tables;
}

// Rebuilds both indexes from the whole list, so it can be repeated after further adds. If the name
// index fails, the value index is left as it was.
bool sortSymbolTable(SymbolTable& table) {
    return table.byName.build(table.list) &&
           table.byValue.build(table.list, [](const SymbolEntry& e) { return e.value; });
}

// Packing the pair into one key gives address order first and bit order within an address: address
// 0x20, bit 3 becomes 0x2000000003, which sorts before address 0x21, bit 0.
bool sortBitTable(BitSymbolTable& table) {
    return table.byName.build(table.list) &&
           table.byValue.build(table.list,
                               [](const BitSymbolEntry& e) { return bitKey(e.address, e.bit); });
}

bool SymbolTables::init() {
    // Starts from nothing even when a program is already loaded. This also puts the object-local
    // mode back to 1, so a different mode has to be set after init.
    clear();
    try {
        tables_ = std::make_unique<Tables>();
    } catch (const std::bad_alloc&) {
        return false;
    }
    Tables& t = *tables_;
    t.loadedSyms = symbolHeaders_.create();
    t.loadedLabels = labelHeaders_.create();
    t.loadedBits = bitHeaders_.create();
    t.userSyms = symbolHeaders_.create();
    t.userLabels = labelHeaders_.create();
    t.userBits = bitHeaders_.create();
    t.singleLocalSyms = symbolHeaders_.create();
    t.singleLocalLabels = labelHeaders_.create();
    // One missing header undoes the whole set, so once init has succeeded the other methods can
    // dereference these eight pointers unchecked.
    if (!t.loadedSyms || !t.loadedLabels || !t.loadedBits || !t.userSyms || !t.userLabels ||
        !t.userBits || !t.singleLocalSyms || !t.singleLocalLabels) {
        clear();
        return false;
    }
    // The list is the same after every load; a word that could not be added
    // only weakens the check on user names.
    t.reservedWords.fill(reservedWords_, arena_);
    return true;
}

void SymbolTables::clear() {
    // The table set goes first because its lists and indexes point into the pools released below;
    // from here on exists() is false.
    tables_.reset();
    symbolHeaders_.releaseAll();
    labelHeaders_.releaseAll();
    symbolRecords_.releaseAll();
    bitHeaders_.releaseAll();
    bits_.releaseAll();
    reservedWords_.releaseAll();
    functions_.releaseAll();
    objects_.releaseAll();
    sections_.releaseAll();
    arena_.releaseAll();
    objectLocalMode_ = 1;
}

bool SymbolTables::addSymbol(SymbolTable* table, std::string_view name, std::uint32_t value) {
    // Null arrives here when a local name is added in object mode while no object is current; the
    // add is then refused.
    if (!table) return false;
    SymbolEntry* entry = symbolRecords_.create(name);
    if (!entry) return false;
    entry->value = value;
    table->list.append(entry);
    return true;
}

bool SymbolTables::addBit(BitSymbolTable* table, std::string_view name, std::uint32_t address,
                          std::uint32_t bit) {
    if (!table) return false;
    BitSymbolEntry* entry = bits_.create(name);
    if (!entry) return false;
    entry->address = address;
    entry->bit = bit;
    table->list.append(entry);
    return true;
}

bool SymbolTables::addGlobalSym(std::string_view name, std::uint32_t value) {
    return tables_ && addSymbol(tables_->loadedSyms, name, value);
}

bool SymbolTables::addLocalSym(std::string_view name, std::uint32_t value) {
    if (!tables_) return false;
    // Only mode 1 selects the object's tables; any other value, not just 0, selects the single
    // local table.
    SymbolTable* table = inObjectMode() ? objectTable(tables_->objects.current, Prefer::Symbols)
                                        : tables_->singleLocalSyms;
    return addSymbol(table, name, value);
}

bool SymbolTables::addGlobalLabel(std::string_view name, std::uint32_t address) {
    return tables_ && addSymbol(tables_->loadedLabels, name, address);
}

bool SymbolTables::addLocalLabel(std::string_view name, std::uint32_t address) {
    if (!tables_) return false;
    SymbolTable* table = inObjectMode() ? objectTable(tables_->objects.current, Prefer::Labels)
                                        : tables_->singleLocalLabels;
    return addSymbol(table, name, address);
}

bool SymbolTables::addGlobalBit(std::string_view name, std::uint32_t address, std::uint32_t bit) {
    return tables_ && addBit(tables_->loadedBits, name, address, bit);
}

bool SymbolTables::addLocalBit(std::string_view name, std::uint32_t address, std::uint32_t bit) {
    // There is no single local bit table: local bit symbols always belong to
    // the current object.
    return tables_ && tables_->objects.current &&
           addBit(tables_->objects.current->bits, name, address, bit);
}

// A failed add skips the sort. Each success sorts the complete user table again, so the cost of an
// add grows with the number of user names.
bool SymbolTables::addUserSym(std::string_view name, std::uint32_t value) {
    return tables_ && addSymbol(tables_->userSyms, name, value) &&
           sortSymbolTable(*tables_->userSyms);
}

bool SymbolTables::addUserLabel(std::string_view name, std::uint32_t address) {
    return tables_ && addSymbol(tables_->userLabels, name, address) &&
           sortSymbolTable(*tables_->userLabels);
}

bool SymbolTables::addUserBit(std::string_view name, std::uint32_t address, std::uint32_t bit) {
    return tables_ && addBit(tables_->userBits, name, address, bit) &&
           sortBitTable(*tables_->userBits);
}

// Stops at the first index that cannot be built and returns false, leaving the later ones unbuilt.
// The mode must be the one used while local names were added, since it decides which local tables
// are indexed.
bool SymbolTables::sortAll() {
    if (!tables_) return false;
    Tables& t = *tables_;
    auto& sec = t.sections;
    if (!sec.inOrder.buildInOrder(sec.list) ||
        !sec.byName.build(sec.list,
                          [](const SectionEntry* a, const SectionEntry* b) {
                              return compareExact(a->name, b->name) < 0;
                          }) ||
        !sec.byStart.build(sec.list, [](const SectionEntry* a, const SectionEntry* b) {
            return a->start < b->start;
        }))
        return false;
    // Object names are ordered without regard to case, unlike section and function names, so
    // "Main" and "MAIN" count as equal here.
    if (!t.objects.byName.build(t.objects.list, [](const ObjectEntry* a, const ObjectEntry* b) {
            return compareNoCase(a->name, b->name) < 0;
        }))
        return false;
    // The object left current by the load is dropped, so in object mode local adds fail until an
    // object is current again.
    t.objects.current = nullptr;
    if (!t.functions.byName.build(t.functions.list,
                                  [](const FunctionEntry* a, const FunctionEntry* b) {
                                      return compareExact(a->name, b->name) < 0;
                                  }))
        return false;
    if (!sortSymbolTable(*t.loadedSyms) || !sortSymbolTable(*t.loadedLabels) ||
        !sortBitTable(*t.loadedBits))
        return false;
    if (!inObjectMode() &&
        (!sortSymbolTable(*t.singleLocalSyms) || !sortSymbolTable(*t.singleLocalLabels)))
        return false;
    // Local bit symbols live in their object's table in both modes, so those
    // tables are indexed in both; otherwise they could never be found.
    for (ObjectEntry* o = t.objects.list.first; o; o = o->next) {
        // Each listed object must have a bit table, and in object mode symbol and label tables
        // too, as they are dereferenced without a test.
        if (inObjectMode() && (!sortSymbolTable(*o->symbols) || !sortSymbolTable(*o->labels)))
            return false;
        if (!sortBitTable(*o->bits)) return false;
    }
    return true;
}

// One character from the set anywhere in the name is enough; an empty name gives false.
bool SymbolTables::hasOperatorChar(std::string_view name) {
    return name.find_first_of(reserved::kOperatorChars) != std::string_view::npos;
}

bool SymbolTables::isReservedWord(std::string_view name) const {
    return tables_ && tables_->reservedWords.isReserved(name);
}

}  // namespace qel::core
