#include "core/symbols/source_tables.h"

#include "core/symbols/dos_path.h"
#include "core/symbols/name_compare.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qel::core {
namespace {

bool isAbsoluteName(std::string_view name) {
    return (!name.empty() && name[0] == '/') || (name.size() >= 2 && name[1] == ':') ||
           name.substr(0, 2) == "\\\\";
}

bool sameBaseName(std::string_view a, std::string_view b) {
    return equalNoCase(pathBaseName(a), pathBaseName(b));
}

}  // namespace

SourceTables::SourceTables() = default;
SourceTables::~SourceTables() { clear(); }

SourceTables& sourceTables() {
    static SourceTables tables;
    return tables;
}

bool SourceTables::init() {
    clear();
    created_ = true;
    return true;
}

void SourceTables::clear() {
    created_ = false;
    files_ = {};
    current_ = lastFound_ = nullptr;
    byFullName_.reset();
    lines_ = {};
    byAddress_.reset();
    searchPathText_.reset();
    folders_.clear();
    loadFilePath_.clear();
    fileEntries_.releaseAll();
    fileLineTables_.releaseAll();
    lineEntries_.releaseAll();
    arena_.releaseAll();
}

bool SourceTables::addSrcFile(std::string_view name, std::string_view directory) {
    if (!created_) return false;
    std::string stored = convertPathToDos(name);
    std::string dir = convertPathToDos(directory);
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();
    std::string full = isAbsoluteName(name) ? stored
                                            : (dir.empty() ? stored : dir + "\\" + stored);
    const char* storedText = arena_.store(stored);
    const char* dirText = storedText ? arena_.store(dir) : nullptr;
    const char* fullText = dirText ? arena_.store(full) : nullptr;
    FileLineTable* table = fullText ? fileLineTables_.create() : nullptr;
    SrcFileEntry* file = table ? fileEntries_.create() : nullptr;
    if (!file) return false;
    *file = SrcFileEntry{storedText, dirText, fullText, table, nullptr};
    files_.append(file);
    current_ = file;
    return true;
}

bool SourceTables::addLine(std::uint32_t line, std::uint32_t address) {
    if (!created_ || !current_) return false;
    LineEntry* entry = lineEntries_.create();
    if (!entry) return false;
    *entry = LineEntry{current_, line, address, nullptr};
    ++current_->lines->count;
    lines_.append(entry);
    return true;
}

// A file's lines are those of the program's line list that name it, in the
// order added; a file whose array cannot be had finds no line.
void SourceTables::indexFileLines() {
    for (SrcFileEntry* f = files_.first; f; f = f->next) f->lines->byLine.reset();
    try {
        for (SrcFileEntry* f = files_.first; f; f = f->next)
            f->lines->gathered.reserve(static_cast<std::size_t>(f->lines->count));
        for (LineEntry* e = lines_.first; e; e = e->next) e->file->lines->gathered.push_back(e);
    } catch (const std::bad_alloc&) {
        for (SrcFileEntry* f = files_.first; f; f = f->next)
            std::vector<LineEntry*>().swap(f->lines->gathered);
        return;
    }
    for (SrcFileEntry* f = files_.first; f; f = f->next) {
        f->lines->byLine.adopt(std::move(f->lines->gathered),
                               [](const LineEntry* a, const LineEntry* b) {
                                   return a->line != b->line ? a->line < b->line
                                                             : a->address < b->address;
                               });
        f->lines->gathered = {};
    }
}

bool SourceTables::finish() {
    if (!created_) return false;
    indexFileLines();
    return byFullName_.build(files_,
                             [](const SrcFileEntry* a, const SrcFileEntry* b) {
                                 return compareNoCase(a->fullName, b->fullName) < 0;
                             }) &&
           byAddress_.build(
               lines_, [](const LineEntry& e) { return e.address; },
               [](const LineEntry& a, const LineEntry& b) { return a.line < b.line; });
}

std::optional<LineHit> SourceTables::addrToLine(std::uint32_t address) {
    const LineEntry* hit = byAddress_.find(address);
    if (!hit) return std::nullopt;
    lastFound_ = hit->file;
    return LineHit{hit->file->fullName, hit->line};
}

SrcFileEntry* SourceTables::findFile(std::string_view name) const {
    if (SrcFileEntry* f =
            byFullName_.find([&](const SrcFileEntry& e) { return compareNoCase(name, e.fullName); }))
        return f;
    for (SrcFileEntry* f = files_.first; f; f = f->next)
        if (equalNoCase(f->storedName, name)) return f;
    for (SrcFileEntry* f = files_.first; f; f = f->next)
        if (sameBaseName(f->fullName, name)) return f;
    return nullptr;
}

std::int64_t SourceTables::findFilePosition(std::string_view name) const {
    std::int64_t pos =
        byFullName_.findPosition([&](const SrcFileEntry& e) { return compareNoCase(name, e.fullName); });
    if (pos >= 0) return pos;
    auto entries = byFullName_.entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (equalNoCase(entries[i]->storedName, name)) return static_cast<std::int64_t>(i);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (sameBaseName(entries[i]->fullName, name)) return static_cast<std::int64_t>(i);
    return -1;
}

const LineEntry* SourceTables::exactLine(const SrcFileEntry* file, std::uint32_t line) const {
    if (!file) return nullptr;
    const auto& index = file->lines->byLine;
    std::int64_t pos =
        index.findPosition([&](const LineEntry& e) { return compareUnsigned(line, e.line); });
    if (pos < 0) return nullptr;
    // Step back to the first entry of that line, the lowest address.
    while (pos > 0 && index.nth(pos - 1)->line == line) --pos;
    return index.nth(pos);
}

const LineEntry* SourceTables::nearestLine(const SrcFileEntry* file, std::uint32_t line) const {
    if (!file) return nullptr;
    const auto& index = file->lines->byLine;
    auto entries = index.entries();
    if (entries.empty()) return nullptr;
    std::int64_t low = 0;
    std::int64_t high = static_cast<std::int64_t>(entries.size()) - 1;
    while (low <= high) {
        const std::int64_t mid = (low + high) / 2;
        const std::uint32_t at = entries[static_cast<std::size_t>(mid)]->line;
        if (at == line) {
            std::int64_t pos = mid;
            while (pos > 0 && entries[static_cast<std::size_t>(pos - 1)]->line == line) --pos;
            return entries[static_cast<std::size_t>(pos)];
        }
        if (line < at) high = mid - 1;
        else low = mid + 1;
    }
    // Not there: the entry just before where it would go (the highest address
    // of the greatest line below), or the first entry when every line is above.
    return entries[static_cast<std::size_t>(high < 0 ? 0 : high)];
}

bool SourceTables::lastFoundHas(const char* name, std::uint32_t line, std::uint32_t& address) const {
    if (!lastFound_ || !equalNoCase(lastFound_->fullName, name)) return false;
    const LineEntry* e = exactLine(lastFound_, line);
    if (!e) return false;
    address = e->address;
    return true;
}

std::optional<std::uint32_t> SourceTables::lineToAddr(const char* name, std::uint32_t line) const {
    if (!name) {
        const LineEntry* e = exactLine(current_, line);
        return e ? std::optional<std::uint32_t>(e->address) : std::nullopt;
    }
    std::uint32_t address = 0;
    if (lastFoundHas(name, line, address)) return address;
    const std::int64_t pos = findFilePosition(name);
    if (pos < 0) return std::nullopt;
    const SrcFileEntry* file = byFullName_.nth(pos);
    if (const LineEntry* e = exactLine(file, line)) return e->address;
    // Other entries of the same file, registered by other compilation units,
    // stand next to it in the index.
    for (std::int64_t p = pos - 1; p >= 0 && equalNoCase(byFullName_.nth(p)->fullName, file->fullName); --p)
        if (const LineEntry* e = exactLine(byFullName_.nth(p), line)) return e->address;
    for (std::int64_t p = pos + 1;
         p < byFullName_.size() && equalNoCase(byFullName_.nth(p)->fullName, file->fullName); ++p)
        if (const LineEntry* e = exactLine(byFullName_.nth(p), line)) return e->address;
    return std::nullopt;
}

std::optional<std::uint32_t> SourceTables::nearLineToAddr(const char* name, std::uint32_t line) const {
    const SrcFileEntry* file = current_;
    if (name) {
        std::uint32_t address = 0;
        if (lastFoundHas(name, line, address)) return address;
        file = findFile(name);
    }
    const LineEntry* e = nearestLine(file, line);
    return e ? std::optional<std::uint32_t>(e->address) : std::nullopt;
}

bool SourceTables::setNowSrc(std::string_view name) {
    if (name.empty()) {
        current_ = nullptr;
        return true;
    }
    SrcFileEntry* file = findFile(name);
    if (!file) return false;
    current_ = file;
    return true;
}

bool SourceTables::hasLines(std::string_view name) const {
    const std::int64_t pos = findFilePosition(name);
    if (pos < 0) return false;
    auto withLines = [](const SrcFileEntry* f) { return f->lines->count > 0; };
    if (withLines(byFullName_.nth(pos))) return true;
    for (std::int64_t p = pos; p < byFullName_.size() && equalNoCase(byFullName_.nth(p)->storedName, name); ++p)
        if (withLines(byFullName_.nth(p))) return true;
    for (std::int64_t p = pos - 1; p >= 0 && equalNoCase(byFullName_.nth(p)->storedName, name); --p)
        if (withLines(byFullName_.nth(p))) return true;
    return false;
}

bool SourceTables::setSearchPath(const char* text) {
    if (!created_ || !text) return false;
    searchPathText_.reset();
    folders_.clear();
    try {
        std::string copy(text);
        std::replace(copy.begin(), copy.end(), '/', '\\');
        std::vector<std::string> folders;
        std::size_t from = 0;
        for (;;) {
            const std::size_t semi = copy.find(';', from);
            folders.push_back(copy.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
            if (semi == std::string::npos) break;
            from = semi + 1;
        }
        folders_ = std::move(folders);
        searchPathText_ = std::move(copy);
    } catch (const std::bad_alloc&) {
        folders_.clear();
        return false;
    }
    return true;
}

}  // namespace qel::core
