// Records of the source-file and line tables; pooled, texts in the source arena.
#pragma once

#include "core/symbols/indexed_list.h"

#include <cstdint>
#include <vector>

namespace qel::core {

// One line record: where a line's code starts and in which registered file.
// A program has about a million, so a record holds no pointer: the file is
// its registration number.
struct LineEntry {
    std::uint32_t address = 0;
    std::uint32_t line = 0;
    std::uint32_t file = 0;
};

// One file's lines, by line number, then address: positions in the program's
// line list, four bytes a line instead of a second record. Made when the
// file's lines are first looked for: a session looks in a few files only.
struct FileLineTable {
    std::int32_t count = 0;    // lines added, indexed or not
    std::uint32_t number = 0;  // the file's registration number
    bool indexed = false;
    std::vector<std::uint32_t> byLine;
};

struct SrcFileEntry {
    const char* storedName = nullptr;  // as the reader gave it, in stored form
    const char* directory = nullptr;   // compilation folder, no trailing "\"
    const char* fullName = nullptr;
    FileLineTable* lines = nullptr;
    SrcFileEntry* next = nullptr;
};

}  // namespace qel::core
