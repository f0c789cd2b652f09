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
    std::vector<SrcFileEntry*>().swap(filesByNumber_);
    lines_.clear();
    finishedLines_ = 0;
    searchPathText_.reset();
    folders_.clear();
    loadFilePath_.clear();
    fileEntries_.releaseAll();
    fileLineTables_.releaseAll();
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
    try {
        filesByNumber_.push_back(file);
    } catch (const std::bad_alloc&) {
        return false;
    }
    table->number = static_cast<std::uint32_t>(filesByNumber_.size() - 1);
    *file = SrcFileEntry{storedText, dirText, fullText, table, nullptr};
    files_.append(file);
    current_ = file;
    return true;
}

bool SourceTables::addLine(std::uint32_t line, std::uint32_t address) {
    if (!created_ || !current_ || lines_.size() == UINT32_MAX) return false;
    try {
        lines_.push_back(LineEntry{address, line, static_cast<std::uint32_t>(filesByNumber_.size() - 1)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++current_->lines->count;
    return true;
}

// Equal addresses keep the order of the line programs, so that the last row
// a program gives an address is the one that address is shown at (the rows
// before it at the same address hold no code). Which of two equal entries a
// search meets depends on the entries alone, and stays the same from one
// load of a program to the next. The sort moves the records themselves, with
// no index beside them.
void SourceTables::sortLinesByAddress() {
    const auto before = [](const LineEntry& a, const LineEntry& b) { return a.address < b.address; };
    // A program's lines come nearly in order (each unit's program runs by
    // address; a unit's last row may share its address with the next unit's
    // first): moving the few that are out of place back to where they belong
    // takes one pass. Past a bound on the moves the general sort takes over;
    // both keep equal entries in their order, so either gives the same result.
    if (lines_.packed()) return;
    const std::uint32_t count = lines_.size();
    std::uint64_t movesLeft = count;
    for (std::uint32_t p = 1; p < count; ++p) {
        if (!before(lines_.wide(p), lines_.wide(p - 1))) continue;
        const LineEntry moving = lines_.wide(p);
        std::uint32_t q = p;
        for (; q > 0 && before(moving, lines_.wide(q - 1)) && movesLeft > 0; --q, --movesLeft)
            lines_.wide(q) = lines_.wide(q - 1);
        lines_.wide(q) = moving;
        if (movesLeft == 0) {
            std::stable_sort(lines_.begin(), lines_.end(), before);
            return;
        }
    }
}

// A file's lines are those of the program's line list that name it, up to
// the last finish, by line, then address; a file whose array cannot be had
// finds no line.
const std::vector<std::uint32_t>& SourceTables::linesOf(const SrcFileEntry* file) const {
    FileLineTable& table = *file->lines;
    if (table.indexed) return table.byLine;
    table.indexed = true;
    try {
        std::vector<std::uint32_t> byLine;
        byLine.reserve(static_cast<std::size_t>(table.count));
        lines_.forEachOf(table.number, finishedLines_, [&byLine](std::uint32_t p) { byLine.push_back(p); });
        std::sort(byLine.begin(), byLine.end(), [this](std::uint32_t pa, std::uint32_t pb) {
            const std::uint32_t la = lines_.line(pa);
            const std::uint32_t lb = lines_.line(pb);
            return la != lb ? la < lb : lines_.address(pa) < lines_.address(pb);
        });
        table.byLine = std::move(byLine);
    } catch (const std::bad_alloc&) {
    }
    return table.byLine;
}

bool SourceTables::finish() {
    if (!created_) return false;
    sortLinesByAddress();
    try {
        lines_.pack();
    } catch (const std::bad_alloc&) {
        // Unpacked records answer the same, in more memory.
    }
    // The files' indexes hold positions: made anew after the sort.
    finishedLines_ = lines_.size();
    for (SrcFileEntry* f = files_.first; f; f = f->next) {
        std::vector<std::uint32_t>().swap(f->lines->byLine);
        f->lines->indexed = false;
    }
    return byFullName_.build(files_,
                             [](const SrcFileEntry* a, const SrcFileEntry* b) {
                                 return compareNoCase(a->fullName, b->fullName) < 0;
                             });
}

// Among entries of the same address, the last one a line program gave.
std::optional<LineHit> SourceTables::addrToLine(std::uint32_t address) {
    std::int64_t low = 0;
    std::int64_t high = static_cast<std::int64_t>(finishedLines_) - 1;
    while (low <= high) {
        const std::int64_t mid = (low + high) / 2;
        auto position = static_cast<std::uint32_t>(mid);
        const std::uint32_t at = lines_.address(position);
        if (address == at) {
            while (position + 1 < finishedLines_ && lines_.address(position + 1) == address) ++position;
            lastFound_ = filesByNumber_[lines_.file(position)];
            return LineHit{lastFound_->fullName, lines_.line(position)};
        }
        if (address < at) high = mid - 1;
        else low = mid + 1;
    }
    return std::nullopt;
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

std::int64_t SourceTables::firstOfLine(const std::vector<std::uint32_t>& index, std::uint32_t line,
                                       std::int64_t& below) const {
    std::int64_t low = 0;
    std::int64_t high = static_cast<std::int64_t>(index.size()) - 1;
    while (low <= high) {
        const std::int64_t mid = (low + high) / 2;
        const std::uint32_t at = lines_.line(index[static_cast<std::size_t>(mid)]);
        if (at == line) {
            // Step back to the first entry of that line, the lowest address.
            std::int64_t pos = mid;
            while (pos > 0 && lines_.line(index[static_cast<std::size_t>(pos - 1)]) == line) --pos;
            return pos;
        }
        if (line < at) high = mid - 1;
        else low = mid + 1;
    }
    below = high;
    return -1;
}

std::optional<std::uint32_t> SourceTables::exactLine(const SrcFileEntry* file, std::uint32_t line) const {
    if (!file) return std::nullopt;
    const auto& index = linesOf(file);
    std::int64_t below = -1;
    const std::int64_t pos = firstOfLine(index, line, below);
    if (pos < 0) return std::nullopt;
    return lines_.address(index[static_cast<std::size_t>(pos)]);
}

std::optional<std::uint32_t> SourceTables::nearestLine(const SrcFileEntry* file, std::uint32_t line) const {
    if (!file) return std::nullopt;
    const auto& index = linesOf(file);
    if (index.empty()) return std::nullopt;
    std::int64_t below = -1;
    std::int64_t pos = firstOfLine(index, line, below);
    // Not there: the entry just before where it would go (the highest address
    // of the greatest line below), or the first entry when every line is above.
    if (pos < 0) pos = below < 0 ? 0 : below;
    return lines_.address(index[static_cast<std::size_t>(pos)]);
}

bool SourceTables::lastFoundHas(const char* name, std::uint32_t line, std::uint32_t& address) const {
    if (!lastFound_ || !equalNoCase(lastFound_->fullName, name)) return false;
    const auto found = exactLine(lastFound_, line);
    if (!found) return false;
    address = *found;
    return true;
}

std::optional<std::uint32_t> SourceTables::lineToAddr(const char* name, std::uint32_t line) const {
    if (!name) return exactLine(current_, line);
    std::uint32_t address = 0;
    if (lastFoundHas(name, line, address)) return address;
    const std::int64_t pos = findFilePosition(name);
    if (pos < 0) return std::nullopt;
    const SrcFileEntry* file = byFullName_.nth(pos);
    if (const auto found = exactLine(file, line)) return found;
    // Other entries of the same file, registered by other compilation units,
    // stand next to it in the index.
    for (std::int64_t p = pos - 1; p >= 0 && equalNoCase(byFullName_.nth(p)->fullName, file->fullName); --p)
        if (const auto found = exactLine(byFullName_.nth(p), line)) return found;
    for (std::int64_t p = pos + 1;
         p < byFullName_.size() && equalNoCase(byFullName_.nth(p)->fullName, file->fullName); ++p)
        if (const auto found = exactLine(byFullName_.nth(p), line)) return found;
    return std::nullopt;
}

std::optional<std::uint32_t> SourceTables::nearLineToAddr(const char* name, std::uint32_t line) const {
    const SrcFileEntry* file = current_;
    if (name) {
        std::uint32_t address = 0;
        if (lastFoundHas(name, line, address)) return address;
        file = findFile(name);
    }
    return nearestLine(file, line);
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
