// Source files and line entries of the loaded program: address to line, line
// to address, the current source file, and the source search path. Held once
// per library.
#pragma once

#include "core/symbols/fixed_pool.h"
#include "core/symbols/line_blocks.h"
#include "core/symbols/source_records.h"
#include "core/symbols/string_arena.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::core {

struct LineHit {
    const char* fullName;
    std::uint32_t line;
};

class SourceTables {
public:
    SourceTables();
    ~SourceTables();
    SourceTables(const SourceTables&) = delete;
    SourceTables& operator=(const SourceTables&) = delete;

    bool init();
    void clear();
    bool exists() const { return created_; }

    void setLoadFilePath(std::string_view path) { loadFilePath_ = path; }
    const std::string& loadFilePath() const { return loadFilePath_; }
    void setLabelRange(std::uint32_t word) { labelRange_ = word; }
    std::uint32_t labelRange() const { return labelRange_; }

    // Filling during a load, then indexing.
    bool addSrcFile(std::string_view name, std::string_view directory);
    bool addLine(std::uint32_t line, std::uint32_t address);
    bool finish();

    std::optional<LineHit> addrToLine(std::uint32_t address);
    // A null name means the current file.
    std::optional<std::uint32_t> lineToAddr(const char* name, std::uint32_t line) const;
    std::optional<std::uint32_t> nearLineToAddr(const char* name, std::uint32_t line) const;
    bool setNowSrc(std::string_view name);
    const SrcFileEntry* currentFile() const { return current_; }
    const SrcFileEntry* srcName(std::int64_t n) const { return byFullName_.nth(n); }
    bool isEmpty() const { return files_.count == 0; }
    const SrcFileEntry* firstFile() const { return files_.first; }
    bool hasLines(std::string_view name) const;

    bool setSearchPath(const char* text);
    const std::optional<std::string>& searchPath() const { return searchPathText_; }
    const std::vector<std::string>& folders() const { return folders_; }

    // Full name, then stored name, then last component; registration order.
    SrcFileEntry* findFile(std::string_view name) const;
    // The same tests over the index by full name; the position found, or -1.
    std::int64_t findFilePosition(std::string_view name) const;
    const RecordIndex<SrcFileEntry>& byFullName() const { return byFullName_; }

private:

    // Where the first entry of the line stands in a file's index, or -1 with
    // `below` the last position under it (-1 when none is).
    std::int64_t firstOfLine(const std::vector<std::uint32_t>& index, std::uint32_t line,
                             std::int64_t& below) const;
    // The address of the entry found; nothing when none is.
    std::optional<std::uint32_t> exactLine(const SrcFileEntry* file, std::uint32_t line) const;
    std::optional<std::uint32_t> nearestLine(const SrcFileEntry* file, std::uint32_t line) const;
    void sortLinesByAddress();
    const std::vector<std::uint32_t>& linesOf(const SrcFileEntry* file) const;
    bool lastFoundHas(const char* name, std::uint32_t line, std::uint32_t& address) const;

    bool created_ = false;
    RecordList<SrcFileEntry> files_;
    SrcFileEntry* current_ = nullptr;
    SrcFileEntry* lastFound_ = nullptr;
    RecordIndex<SrcFileEntry> byFullName_;
    std::vector<SrcFileEntry*> filesByNumber_;
    // The program's lines; finish sorts them where they lie by address, then
    // line, then file, and packs them. Lines added after a finish stand
    // behind the sorted ones until the next.
    LineBlocks lines_;
    std::uint32_t finishedLines_ = 0;  // the lines the searches read

    std::optional<std::string> searchPathText_;
    std::vector<std::string> folders_;
    std::string loadFilePath_;
    std::uint32_t labelRange_ = 0;

    CStringArena arena_;  // SourceArena
    TypedPool<SrcFileEntry> fileEntries_;
    TypedPool<FileLineTable> fileLineTables_;
};

SourceTables& sourceTables();

}  // namespace qel::core
