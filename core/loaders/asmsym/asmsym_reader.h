// The assembler symbol file (the "sym" file of an assembler set): sections,
// objects, labels, symbols and bit symbols, functions and the lines of
// assembler sources, into the symbol and line tables and the database.
#pragma once

#include <cstdint>
#include <string>

#include "core/loaders/asmsym/asmsym_tables.h"
#include "core/loaders/asmsym/asmsym_text.h"

namespace qel::core::loaders {

// True, or CLoadError: 1551 the file cannot be read, 1554 it holds a NUL
// byte or a record names a section key without section line, 1553 on a
// cancel, 1550 or 1585 when a table refuses an entry. With cross type 5 the
// functions come from the IEEE-695 file and none is made here.
bool AsmSym_Load(const std::string& path, std::int32_t crossType);

namespace asmsym {

class AsmSymReader {
public:
    AsmSymReader(std::string text, std::int32_t crossType);
    void read();

private:
    void readLocal(AsmSymToken kind);
    void readGlobal(AsmSymToken kind);
    void readFunc();
    void readSource();
    void readLanguage();
    void skipPointer();
    void skipCall();

    // The SECTION block: section lines, then the local records, then the
    // sources with their file scopes, functions and lines.
    void readSections();
    AsmSymSections readSectionLines();
    void applyLocals(const AsmSymSections& sections);
    void applySources(const AsmSymSections& sections);
    void addFunctions(std::uint32_t key, const AsmSymSectionRecord& section);
    void addLines(const std::string& source, const AsmSymSections& sections);

    AsmSymText text_;
    std::int32_t crossType_;
    AsmSymTables tables_;
    // The last function id given; each function record takes the next.
    std::uint32_t functionIds_ = 0;
};

}  // namespace asmsym
}  // namespace qel::core::loaders
