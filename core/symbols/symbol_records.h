// Records of the assembler-level symbol layer. All of them live in pools or
// record arenas and their texts in the symbol arena or beside their records,
// from their add until the tables are cleared.
#pragma once

#include "core/symbols/indexed_list.h"
#include "core/symbols/name_index.h"

#include <cstdint>

namespace qel::core {

// Symbols (a name for a value) and labels (a name for an address) alike.
struct SymbolEntry {
    const char* name = nullptr;
    std::uint32_t value = 0;
    SymbolEntry* next = nullptr;
};

struct BitSymbolEntry {
    const char* name = nullptr;
    std::uint32_t address = 0;
    std::uint32_t bit = 0;
    BitSymbolEntry* next = nullptr;
};

// One symbol, label or bit-symbol table: by name (exact) and by value
// (for bit symbols: address, then bit number).
template <class Entry, class ValueKey>
struct NameTable {
    RecordList<Entry> list;
    NameIndex<Entry> byName;
    KeyedIndex<Entry, ValueKey, NumberOrder> byValue;
};
using SymbolTable = NameTable<SymbolEntry, std::uint32_t>;
// Bit symbols are ordered by address, then bit number: one 64-bit key.
using BitSymbolTable = NameTable<BitSymbolEntry, std::uint64_t>;

inline std::uint64_t bitKey(std::uint32_t address, std::uint32_t bit) {
    return (std::uint64_t(address) << 32) | bit;
}

struct SectionEntry {
    const char* name = nullptr;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    const char* attributes = nullptr;
    const char* objectName = nullptr;
    SectionEntry* next = nullptr;

    // A section of size 0 holds no address; the test cannot overflow at the
    // top of the address space.
    bool holds(std::uint32_t address) const { return address >= start && address - start < size; }
};

// A module or compilation unit with its inclusive range and its local names.
struct ObjectEntry {
    const char* name = nullptr;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    SymbolTable* symbols = nullptr;
    SymbolTable* labels = nullptr;
    BitSymbolTable* bits = nullptr;
    ObjectEntry* next = nullptr;

    bool holds(std::uint32_t address) const { return low <= address && address <= high; }
};

struct FunctionEntry {
    const char* name = nullptr;
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    FunctionEntry* next = nullptr;
};

struct SectionTable {
    RecordList<SectionEntry> list;
    RecordIndex<SectionEntry> inOrder;
    RecordIndex<SectionEntry> byName;
    RecordIndex<SectionEntry> byStart;
};

struct ObjectTable {
    RecordList<ObjectEntry> list;
    ObjectEntry* current = nullptr;
    RecordIndex<ObjectEntry> byName;
};

struct FunctionTable {
    RecordList<FunctionEntry> list;
    RecordIndex<FunctionEntry> byName;
};

}  // namespace qel::core
