// Records of the source-file and line tables; pooled, texts in the source arena.
#pragma once

#include "core/symbols/indexed_list.h"

#include <cstdint>
#include <vector>

namespace qel::core {

struct LineEntry;

// One file's lines, indexed by line number, then address. The lines are the
// program's own line records: a program has about a million, and a second
// record per line for its file would cost as much again.
struct FileLineTable {
    std::int32_t count = 0;  // lines added, indexed or not
    RecordIndex<LineEntry> byLine;
    std::vector<LineEntry*> gathered;  // only while the index is built
};

struct SrcFileEntry {
    const char* storedName = nullptr;  // as the reader gave it, in stored form
    const char* directory = nullptr;   // compilation folder, no trailing "\"
    const char* fullName = nullptr;
    FileLineTable* lines = nullptr;
    SrcFileEntry* next = nullptr;
};

struct LineEntry {
    SrcFileEntry* file = nullptr;
    std::uint32_t line = 0;
    std::uint32_t address = 0;
    LineEntry* next = nullptr;
};

}  // namespace qel::core
