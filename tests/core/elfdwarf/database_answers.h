// Loading a compiled program into a fresh database of either kind and
// asking it questions whose answers are written out as text, so that the
// two databases can be compared by value, one after the other (they share
// the record pools, so they never live at the same time).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/api/cppdb.h"

namespace qel::test {

struct DatabaseKind {
    bool onDemand = false;
    std::string tempDir;  // for the on-demand database's unit folder
};

// Loads the program with the ELF/DWARF 2 reader into fresh symbol, line and
// debugging-information tables, as the load pipeline does. False when the
// reader refused it.
bool loadProgram(const std::filesystem::path& program, const DatabaseKind& kind);
// Drops the database and the tables.
void unloadProgram();

std::string describe(const CVFunction* function);
std::string describe(const CVVariable* variable);
std::string describe(const CVType* type);

// Every record of an iteration, described, in the order given.
template <class Record>
std::string listed(const Record* first, const std::function<const Record*()>& next) {
    std::string out;
    int guard = 0;
    for (const Record* r = first; r && guard < 10000; r = next(), ++guard) out += describe(r) + ";";
    return out;
}

}  // namespace qel::test
