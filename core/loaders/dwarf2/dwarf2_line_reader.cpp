#include "core/loaders/dwarf2/dwarf2_line_reader.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/api/cppdb.h"
#include "core/loaders/dwarf2/dwarf2_state.h"
#include "core/loaders/elf/elf_load_services.h"
#include "core/loaders/load_error.h"
#include "core/loaders/elf/section_cursor.h"
#include "core/symbols/dos_path.h"
#include "core/symbols/srcline.h"

namespace qel::core::loaders {

namespace {

// Names longer than this cannot be held by the source tables' callers.
constexpr std::size_t kMaxFileName = 259;

[[noreturn]] void lineError(std::uint64_t offset) {
    char text[80];
    std::snprintf(text, sizeof text, "Failed to read the line information in the offset [0x%llx].",
                  static_cast<unsigned long long>(offset));
    throw CLoadError(load_errors::kReadFailed, text);
}

struct LineHeader {
    std::uint64_t end = 0;  // offset just past the program
    std::uint8_t minInstLength = 0;
    bool defaultIsStmt = false;
    std::int8_t lineBase = 0;
    std::uint8_t lineRange = 0;
    std::uint8_t opcodeBase = 0;
    std::vector<std::uint8_t> standardLengths;  // entry k - 1 for opcode k
};

struct LineRegisters {
    std::uint32_t address = 0;
    std::uint32_t file = 1;
    std::uint32_t line = 1;
    bool isStmt = false;
    bool endSequence = false;

    void reset(bool defaultIsStmt) { *this = LineRegisters{}, isStmt = defaultIsStmt; }
};

class LineProgram {
public:
    LineProgram(SectionCursor& c, const LineHeader& h, std::vector<std::string> files, std::string compDir)
        : c_(c), h_(h), files_(std::move(files)), compDir_(std::move(compDir)) {}

    void run() {
        r_.reset(h_.defaultIsStmt);
        while (c_.offset() < h_.end) runSequence();
    }

private:
    void runSequence() {
        while (!r_.endSequence) {
            // A sequence must end inside its program.
            if (c_.offset() >= h_.end) lineError(c_.offset());
            const std::uint8_t opcode = c_.u8();
            if (opcode == 0) extendedOp();
            else if (opcode < h_.opcodeBase) standardOp(opcode);
            else specialOp(opcode);
        }
        r_.reset(h_.defaultIsStmt);
    }

    void extendedOp() {
        const std::uint32_t length = c_.uleb128();
        const std::size_t start = c_.offset();
        if (length == 0 || length > h_.end - start) lineError(start);
        const std::uint8_t sub = c_.u8();
        switch (sub) {
        // The end of a sequence is the first address past its code, where
        // the next sequence (the next unit's, often) may start: it ends the
        // last row and is no row of its own.
        case 1: r_.endSequence = true; break;
        case 2: r_.address = c_.u32(); break;
        case 3:
            c_.cstring();
            c_.uleb128(), c_.uleb128(), c_.uleb128();
            break;
        default: c_.skip(length - 1); break;
        }
    }

    void standardOp(std::uint8_t opcode) {
        switch (opcode) {
        case 1: emitRow(); break;
        case 2: r_.address += c_.uleb128() * h_.minInstLength; break;
        case 3: r_.line += static_cast<std::uint32_t>(c_.sleb128()); break;
        case 4: r_.file = c_.uleb128(); break;
        case 5: c_.uleb128(); break;
        case 6: r_.isStmt = !r_.isStmt; break;
        case 7: break;
        case 8: r_.address += ((255u - h_.opcodeBase) / h_.lineRange) * h_.minInstLength; break;
        case 9: r_.address += c_.u16(); break;
        default:
            for (std::uint8_t n = h_.standardLengths[opcode - 1]; n > 0; --n) c_.uleb128();
            break;
        }
    }

    void specialOp(std::uint8_t opcode) {
        const auto adjusted = static_cast<std::uint8_t>(opcode - h_.opcodeBase);
        r_.address += (adjusted / h_.lineRange) * h_.minInstLength;
        r_.line += static_cast<std::uint32_t>(h_.lineBase + adjusted % h_.lineRange);
        emitRow();
    }

    // Rows go to the line tables as they are made, in program order.
    void emitRow() {
        if (r_.file != currentFile_) {
            if (r_.file >= files_.size()) lineError(c_.offset());
            currentFile_ = r_.file;
            SRCLINE_AddSrcFile(files_[currentFile_].c_str(), compDir_.c_str());
        }
        if (r_.isStmt && SRCLINE_AddLine(r_.line, r_.address) == 0) throw CLoadError(load_errors::kNoMemory);
    }

    SectionCursor& c_;
    const LineHeader& h_;
    std::vector<std::string> files_;
    std::string compDir_;
    LineRegisters r_;
    std::uint32_t currentFile_ = 0;
};

LineHeader readHeader(SectionCursor& c, std::uint64_t programStart) {
    LineHeader h;
    const std::uint32_t unitLength = c.u32();
    h.end = programStart + 4 + std::uint64_t{unitLength};
    if (h.end > c.size()) lineError(programStart);
    const std::uint16_t version = c.u16();
    if (version < kDwarf2LineVersionFirst || version > kDwarf2LineVersionLast) lineError(programStart + 4);
    c.u32();  // header_length: the program starts after the file names
    h.minInstLength = c.u8();
    h.defaultIsStmt = c.u8() != 0;
    h.lineBase = c.s8();
    h.lineRange = c.u8();
    h.opcodeBase = c.u8();
    if (h.lineRange == 0 || h.opcodeBase == 0) lineError(c.offset());
    const auto lengths = c.take(h.opcodeBase - 1u);
    h.standardLengths.assign(lengths.begin(), lengths.end());
    return h;
}

std::string storedName(std::string_view name, std::uint64_t offset) {
    std::string stored = convertPathToDos(name);
    if (stored.size() > kMaxFileName) lineError(offset);
    return stored;
}

// A file's name with the include directory it names in front, so that the
// name is whole or relative to the compilation folder, as the compiler saw
// it; a name that is whole already, a directory index out of the list or a
// joined name too long for the tables leaves the name as it is.
std::string joinedName(const std::vector<std::string_view>& directories, std::uint64_t index,
                       std::string_view name) {
    const bool whole = name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':');
    if (whole || index == 0 || index >= directories.size()) return std::string(name);
    std::string joined(directories[index]);
    if (joined.back() != '/' && joined.back() != '\\') joined += '/';
    joined.append(name);
    return joined.size() > kMaxFileName ? std::string(name) : joined;
}

std::string lookUp(const std::map<std::uint32_t, std::string>& map, std::uint32_t key) {
    const auto it = map.find(key);
    return it == map.end() ? std::string{} : it->second;
}

// Reads one unit's program; false when the database refuses a file name.
bool readUnitLines(Dwarf2State& s, SectionCursor& section, const Dwarf2LineUnit& unit) {
    const LineHeader h = readHeader(section, unit.stmtList);
    // Everything after the fixed fields stays inside this unit's program.
    SectionCursor c(section.at(0, h.end), section.order());
    c.seek(section.offset());
    // Include directories: a file names one by its index, 0 for the unit's
    // compilation folder.
    std::vector<std::string_view> directories{std::string_view{}};
    for (std::string_view directory = c.cstring(); !directory.empty(); directory = c.cstring())
        directories.push_back(directory);
    std::vector<std::string> files{std::string{}};
    const std::uint64_t namesAt = c.offset();
    std::string_view name = c.cstring();
    if (name.empty()) {
        // A program that names no file uses the unit's own name as file 1.
        files.push_back(lookUp(s.unitNames, unit.unitId));
        if (!LoadDebugInfo::AddSrcName(unit.unitId, files.back().c_str())) return false;
    }
    while (!name.empty()) {
        const std::uint64_t directory = c.uleb128();
        c.uleb128(), c.uleb128();  // time, length
        // The line tables take the name as written, so that a name whole on
        // this system ("/...") is told from one relative to the compilation
        // folder; the database takes it normalised.
        files.push_back(joinedName(directories, directory, name));
        if (!LoadDebugInfo::AddSrcName(unit.unitId, storedName(files.back(), namesAt).c_str())) return false;
        name = c.cstring();
    }
    LineProgram(c, h, std::move(files), lookUp(s.compDirs, unit.stmtList)).run();
    section.seek(c.offset());
    return true;
}

}  // namespace

bool Dwarf2_LoadLine(const Dwarf2Sections& sections, ElfLoadServices& services) {
    Dwarf2State& s = dwarf2State();
    SectionCursor c(sections.line, sections.order);
    auto progress = services.openProgress(c.size(), "Loading C/C++ Information",
                                          "Loading the Source Line information.");
    for (const Dwarf2LineUnit& unit : s.lineUnits) {
        // The offset must name a program inside the section.
        if (unit.stmtList >= c.size()) lineError(unit.stmtList);
        c.seek(unit.stmtList);
        try {
            if (!readUnitLines(s, c, unit)) return false;
        } catch (const SectionOverrun& overrun) {
            lineError(overrun.offset);
        }
        if (!progress->update(c.offset())) throw CLoadError(load_errors::kCancelled);
        if (c.atEnd()) break;
    }
    if (!progress->update(c.size())) throw CLoadError(load_errors::kCancelled);
    return true;
}

}  // namespace qel::core::loaders
