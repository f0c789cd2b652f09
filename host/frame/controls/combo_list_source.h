// The names an address combo box offers, read from the loaded program
// through the core's entry points (bound by name): labels, symbols, bit
// symbols, source files, functions of a unit. An enumeration that fails
// (nothing loaded, no bit symbols on this target) simply ends its list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel::host {

struct NamedList {
    std::vector<std::string> names;
    std::vector<std::uint32_t> ids;  // for functions and sources
};

// Labels (kind 0) or symbols (kind 1): global ones first, then the current
// object's local ones, at most `limit` in all.
std::vector<std::string> listSymbols(std::int32_t kind, std::size_t limit);
std::vector<std::string> listBitSymbols();
// Every unit's source names, each once (ignoring case).
std::vector<std::string> listCSourceFiles();
// Every loaded source file, each once (ignoring case).
std::vector<std::string> listAsmSourceFiles();
// The functions of one unit under their readable names, without the
// compiler's artificial ones; ids are the function ids.
NamedList listFunctions(std::uint32_t unitId);
// Every unit's source names with the unit's id, unsorted, with repeats.
NamedList listSources();
// The core's current object, compared by address to know when the symbol
// caches are stale.
const void* currentObject();

}  // namespace qel::host
