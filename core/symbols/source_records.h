// Records of the source-file and line tables; pooled, texts in the source arena.
#pragma once

#include "core/symbols/indexed_list.h"

#include <cstdint>

namespace qel::core {

struct FileLineEntry {
    std::uint32_t line = 0;
    std::uint32_t address = 0;
    FileLineEntry* next = nullptr;
};

// One file's lines, indexed by line number, then address.
struct FileLineTable {
    RecordList<FileLineEntry> list;
    RecordIndex<FileLineEntry> byLine;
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
