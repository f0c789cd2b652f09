// The table set behind SymbolTables; seen only by its implementation files.
#pragma once

#include "core/symbols/symbol_tables.h"

namespace qel::core {

// Groups the lists, indexes and table pointers that exist between init and clear. The table
// pointers do not own: the headers belong to the pools in SymbolTables, so destroying this struct
// frees none of them.
struct SymbolTables::Tables {
    SectionTable sections;
    ObjectTable objects;
    FunctionTable functions;
    SymbolTable* loadedSyms = nullptr;
    SymbolTable* loadedLabels = nullptr;
    BitSymbolTable* loadedBits = nullptr;
    SymbolTable* userSyms = nullptr;
    SymbolTable* userLabels = nullptr;
    BitSymbolTable* userBits = nullptr;
    SymbolTable* singleLocalSyms = nullptr;
    SymbolTable* singleLocalLabels = nullptr;
    ReservedWordList reservedWords;

    // Symbols and labels share one table type, so a search can be written once and pick its table
    // by kind.
    SymbolTable* syms(Prefer kind) const { return kind == Prefer::Symbols ? loadedSyms : loadedLabels; }
    SymbolTable* users(Prefer kind) const { return kind == Prefer::Symbols ? userSyms : userLabels; }
    SymbolTable* singles(Prefer kind) const {
        return kind == Prefer::Symbols ? singleLocalSyms : singleLocalLabels;
    }
};

// Passes a missing object on as a null table, which addSymbol turns into a failed add.
inline SymbolTable* objectTable(const ObjectEntry* object, Prefer kind) {
    if (!object) return nullptr;
    return kind == Prefer::Symbols ? object->symbols : object->labels;
}

// Gives the second kind to try once the preferred one has no match.
inline Prefer other(Prefer kind) { return kind == Prefer::Symbols ? Prefer::Labels : Prefer::Symbols; }

}  // namespace qel::core
