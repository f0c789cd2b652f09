// The assembler-level name service: loaded, user and local symbol, label and
// bit-symbol tables, sections, objects, functions and the reserved words of
// the loaded program, held once per library.
#pragma once

#include "core/symbols/fixed_pool.h"
#include "core/symbols/named_record_arena.h"
#include "core/symbols/reserved_words.h"
#include "core/symbols/string_arena.h"
#include "core/symbols/symbol_records.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace qel::core {

// Which kind of name a look-up tries first.
enum class Prefer { Symbols, Labels };

class SymbolTables {
public:
    SymbolTables();
    ~SymbolTables();
    SymbolTables(const SymbolTables&) = delete;
    SymbolTables& operator=(const SymbolTables&) = delete;

    // Life cycle. Before init and after clear no table exists and every add,
    // look-up and enumeration reports failure.
    bool init();
    void clear();
    bool exists() const { return tables_ != nullptr; }
    // 1: local names live in each object's own tables; 0: in the single local tables.
    void setObjectLocalMode(std::int32_t mode) { objectLocalMode_ = mode; }
    std::int32_t objectLocalMode() const { return objectLocalMode_; }
    bool sortAll();

    // Adds during a load (duplicates are kept; nothing is indexed yet).
    bool addGlobalSym(std::string_view name, std::uint32_t value);
    bool addLocalSym(std::string_view name, std::uint32_t value);
    bool addGlobalLabel(std::string_view name, std::uint32_t address);
    bool addLocalLabel(std::string_view name, std::uint32_t address);
    bool addGlobalBit(std::string_view name, std::uint32_t address, std::uint32_t bit);
    bool addLocalBit(std::string_view name, std::uint32_t address, std::uint32_t bit);

    // User definitions: visible at once (their table is sorted again).
    bool addUserSym(std::string_view name, std::uint32_t value);
    bool addUserLabel(std::string_view name, std::uint32_t address);
    bool addUserBit(std::string_view name, std::uint32_t address, std::uint32_t bit);

    static bool hasOperatorChar(std::string_view name);
    bool isReservedWord(std::string_view name) const;
    bool symExists(std::string_view name) const;
    bool labelExists(std::string_view name) const;
    bool bitExists(std::string_view name) const;

    const SymbolEntry* valToSym(std::uint32_t value, Prefer prefer) const;
    const SymbolEntry* symToVal(std::string_view name, Prefer prefer) const;
    const BitSymbolEntry* valToBit(std::uint32_t address, std::uint32_t bit) const;
    const BitSymbolEntry* bitToVal(std::string_view name) const;

    // Enumerations in name order (n from 0).
    const SymbolEntry* globalSym(std::int64_t n) const;
    const SymbolEntry* globalLabel(std::int64_t n) const;
    const BitSymbolEntry* globalBit(std::int64_t n) const;
    const SymbolEntry* localSym(std::int64_t n) const;
    const SymbolEntry* localLabel(std::int64_t n) const;
    const BitSymbolEntry* localBit(std::int64_t n) const;

    // Sections, objects, functions and the address scope.
    bool addSection(std::string_view name, std::uint32_t start, std::uint32_t size,
                    std::string_view attributes, std::string_view objectName);
    const SectionEntry* section(std::int64_t n) const;
    const SectionEntry* addrToSection(std::uint32_t address) const;
    bool addObject(std::string_view name, std::uint32_t low, std::uint32_t high);
    bool setObjScope(std::string_view name);
    bool setAddrScope(std::uint32_t address);
    const ObjectEntry* currentObject() const;
    bool addFunction(std::string_view name, std::uint32_t address, std::uint32_t size);

private:
    struct Tables;

    bool addSymbol(SymbolTable* table, std::string_view name, std::uint32_t value);
    bool addBit(BitSymbolTable* table, std::string_view name, std::uint32_t address,
                std::uint32_t bit);
    template <class Find>
    const SymbolEntry* searchInOrder(Prefer prefer, Find find) const;
    template <class Find>
    const BitSymbolEntry* searchBits(Find find) const;
    bool inObjectMode() const { return objectLocalMode_ == 1; }

    std::int32_t objectLocalMode_ = 1;
    std::unique_ptr<Tables> tables_;

    CStringArena arena_;  // SymbolArena
    TypedPool<SymbolTable> symbolHeaders_;
    TypedPool<SymbolTable> labelHeaders_;
    // Symbols and labels alike, each with its name beside it.
    NamedRecordArena<SymbolEntry> symbolRecords_;
    TypedPool<BitSymbolTable> bitHeaders_;
    NamedRecordArena<BitSymbolEntry> bits_;
    TypedPool<ReservedWord> reservedWords_;
    TypedPool<FunctionEntry> functions_;
    TypedPool<ObjectEntry> objects_;
    TypedPool<SectionEntry> sections_;
};

SymbolTables& symbolTables();

// Orders shared by the tables.
bool sortSymbolTable(SymbolTable& table);
bool sortBitTable(BitSymbolTable& table);

}  // namespace qel::core
