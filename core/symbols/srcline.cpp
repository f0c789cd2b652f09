/*
 * Puts a C-style face on the shared source tables and the full-path resolver, writing results
 * through optional pointers. A load runs Init, then each AddSrcFile followed by the AddLine calls
 * for that file, then Finish, which sorts the lines and builds the indexes that the look-ups read.
 */
#include "core/symbols/srcline.h"

#include "core/symbols/full_path_resolver.h"
#include "core/symbols/source_tables.h"

namespace qel::core {
namespace {

SourceTables& tables() { return sourceTables(); }

// Reports success even when the caller gave no place for the value, which turns any getter into a
// plain test.
template <class T>
int give(T* out, T value) {
    if (out) *out = value;
    return 1;
}

}  // namespace

int SRCLINE_Init() { return tables().init(); }
void SRCLINE_Clear() { tables().clear(); }
void SRCLINE_SetLoadFilePath(const char* path) { tables().setLoadFilePath(path ? path : ""); }
const char* SRCLINE_GetLoadFilePath() { return tables().loadFilePath().c_str(); }
int SRCLINE_SetLabelRange(std::uint32_t word) {
    tables().setLabelRange(word);
    return 1;
}
int SRCLINE_GetLabelRange(std::uint32_t* word) { return give(word, tables().labelRange()); }

void SRCLINE_AddSrcFile(const char* name, const char* directory) {
    // With an empty directory the converted name alone serves as the full name.
    tables().addSrcFile(name ? name : "", directory ? directory : "");
}
int SRCLINE_AddLine(std::uint32_t line, std::uint32_t address) { return tables().addLine(line, address); }
int SRCLINE_Finish() { return tables().finish(); }

int SRCLINE_AddrToLine(std::uint32_t address, const char** fullName, std::uint32_t* line) {
    auto hit = tables().addrToLine(address);
    // A miss returns before either output is written.
    if (!hit) return 0;
    give(fullName, hit->fullName);
    return give(line, hit->line);
}

int SRCLINE_LineToAddr(const char* name, std::uint32_t line, std::uint32_t* address) {
    // The name goes on unchecked because null selects the current file there; empty text would
    // start a search by name instead.
    auto found = tables().lineToAddr(name, line);
    return found ? give(address, *found) : 0;
}

int SRCLINE_NearLineToAddr(const char* name, std::uint32_t line, std::uint32_t* address) {
    auto found = tables().nearLineToAddr(name, line);
    return found ? give(address, *found) : 0;
}

// Null or empty text clears the current file and succeeds; an unknown name fails and leaves the
// current file as it was.
int SRCLINE_SetNowSrc(const char* name) { return tables().setNowSrc(name ? name : ""); }

int SRCLINE_GetNowSrc(const char** fullName) {
    const SrcFileEntry* file = tables().currentFile();
    return file ? give(fullName, static_cast<const char*>(file->fullName)) : 0;
}

int SRCLINE_GetSrcName(std::int32_t n, const char** fullName) {
    // n counts in the index sorted by full name, not in registration order.
    const SrcFileEntry* file = tables().srcName(n);
    return file ? give(fullName, static_cast<const char*>(file->fullName)) : 0;
}

int SRCLINE_IsEmpty() { return tables().isEmpty(); }
int SRCLINE_HasLines(const char* name) { return name && tables().hasLines(name); }
int SRCLINE_SetSearchPath(const char* path) { return tables().setSearchPath(path); }

int SRCLINE_GetSearchPath(const char** path) {
    const auto& text = tables().searchPath();
    return text ? give(path, text->c_str()) : 0;
}

int SRCLINE_GetFolder(std::int32_t n, const char** folder) {
    const auto& folders = tables().folders();
    // Empty pieces of the search path keep their number: "a;;b" has a at 0, empty text at 1 and b
    // at 2.
    if (n < 0 || static_cast<std::size_t>(n) >= folders.size()) return 0;
    return give(folder, folders[static_cast<std::size_t>(n)].c_str());
}

int SRCLINE_GetFullPath(const char* name, const char** path) {
    if (!name) return 0;
    const char* found = fullPathResolver().getFullPath(name);
    return found ? give(path, found) : 0;
}

int SRCLINE_IsValidFullPath(const char* name, const char* path) {
    return name && path && fullPathResolver().isValidFullPath(name, path);
}

}  // namespace qel::core
