#include "core/loaders/dwarf1/dwarf1_line_reader.h"

#include <map>
#include <string>
#include <string_view>

#include "core/api/cppdb.h"
#include "core/loaders/dwarf1/dwarf1_state.h"
#include "core/loaders/elf/elf_load_services.h"
#include "core/loaders/elf/section_cursor.h"
#include "core/loaders/load_error.h"
#include "core/loaders/load_text.h"
#include "core/symbols/dos_path.h"
#include "core/symbols/srcline.h"

namespace qel::core::loaders {

namespace {

// Names longer than this cannot be held by the source tables' callers; they
// are refused, never cut into another name.
constexpr std::size_t kMaxDwarf1FileName = 259;
constexpr std::uint32_t kEndOfPairs = 0xFFFFFFFFu;

constexpr const char* kLine = ".line";
constexpr const char* kSrcinfo = ".debug_srcinfo";
constexpr const char* kSfnames = ".debug_sfnames";

[[noreturn]] void sectionError(const char* section) { throw CLoadError(load_errors::kReadFailed, section); }

// Runs `read`, failing the load with `section` named when it leaves it.
template <class Read>
auto within(const char* section, Read&& read) {
    try {
        return read();
    } catch (const SectionOverrun&) {
        sectionError(section);
    }
}

std::string storedDwarf1Name(std::string_view name, std::uint64_t lineOffset) {
    std::string stored = convertPathToDos(name);
    if (stored.size() > kMaxDwarf1FileName)
        throw CLoadError(load_errors::kReadFailed,
                         loadText("Failed to read the line information in the offset [0x%x].",
                                  static_cast<unsigned>(lineOffset)));
    return stored;
}

// Makes `name` the current file of the line tables and one of the unit's
// source names; false when the database refuses the name.
bool enterFile(const std::string& name, const std::string& directory, std::uint32_t unitId, std::uint64_t at) {
    SRCLINE_AddSrcFile(name.c_str(), directory.c_str());
    return LoadDebugInfo::AddSrcName(unitId, storedDwarf1Name(name, at).c_str());
}

struct SourceSwitch {
    std::string name;
    std::string directory;  // empty: the unit's compilation directory
};

// .line offset of a line entry -> the file that starts there.
using SourceSwitches = std::map<std::uint64_t, SourceSwitch>;

// One unit's table: its length counts from its first byte, the entries
// follow the base address until the length is used up or a line is 0.
// `before` runs ahead of each entry with the entry's offset.
template <class BeforeEntry>
bool readTable(SectionCursor& c, std::uint32_t tableStart, BeforeEntry&& before) {
    return within(kLine, [&] {
        c.seek(tableStart);
        const std::uint32_t length = c.u32();
        const std::uint32_t base = c.u32();
        while (c.offset() - tableStart < length) {
            if (!before(c.offset())) return false;
            const std::uint32_t number = c.u32();
            c.u16();  // the position in the line is not used
            const std::uint32_t delta = c.u32();
            if (number == 0) break;
            SRCLINE_AddLine(number, base + delta);
        }
        return true;
    });
}

bool hasTable(const Dwarf1CompUnitInfo& unit, const SectionCursor& line) {
    return unit.hasStmtList && unit.stmtList < line.size();
}

SourceSwitches readSrcinfo(const Dwarf1Sections& sections, std::uint32_t recordAt) {
    SourceSwitches switches;
    SectionCursor record(sections.srcinfo, sections.order);
    std::uint32_t lineBase = 0, namesBase = 0;
    within(kSrcinfo, [&] {
        record.seek(recordAt);
        lineBase = record.u32();
        namesBase = record.u32();
        record.skip(12);
    });
    SectionCursor names(sections.sfnames, sections.order);
    const auto nameAt = [&](std::uint64_t offset) {
        return within(kSfnames, [&] {
            names.seek(offset);
            return std::string(names.cstring());
        });
    };
    std::string directory = nameAt(namesBase);
    // A first name with an extension is a file, not the unit's directory.
    if (directory.find('.') != std::string::npos) directory.clear();
    for (;;) {
        const std::uint32_t lineOffset = within(kSrcinfo, [&] { return record.u32(); });
        if (lineOffset == kEndOfPairs) break;
        const std::uint32_t nameOffset = within(kSrcinfo, [&] { return record.u32(); });
        if (nameOffset == kEndOfPairs) break;
        switches[std::uint64_t{lineBase} + lineOffset] = {nameAt(std::uint64_t{namesBase} + nameOffset), directory};
    }
    return switches;
}

}  // namespace

bool Dwarf1_LoadLine(const Dwarf1Sections& sections, ElfLoadServices& services) {
    SectionCursor line(sections.line, sections.order);
    auto progress = services.openProgress(line.size(), "Loading C/C++ Information",
                                          "Loading the Source Line information.");
    for (const Dwarf1CompUnitInfo& unit : dwarf1State().units) {
        if (!enterFile(unit.name, unit.compDir, unit.id, hasTable(unit, line) ? unit.stmtList : 0)) return false;
        if (hasTable(unit, line) && !readTable(line, unit.stmtList, [](std::uint64_t) { return true; }))
            return false;
        if (!progress->update(line.offset())) throw CLoadError(load_errors::kCancelled);
    }
    if (!progress->update(line.size())) throw CLoadError(load_errors::kCancelled);
    return true;
}

bool Dwarf1_LoadLineSrcinfo(const Dwarf1Sections& sections, ElfLoadServices& services) {
    SectionCursor line(sections.line, sections.order);
    const std::uint64_t srcinfoSize = sections.srcinfo.size();
    auto progress = services.openProgress(srcinfoSize + line.size(), "Loading C/C++ Information",
                                          "Loading the Source Line information.");
    for (const Dwarf1CompUnitInfo& unit : dwarf1State().units) {
        // Without a record of its own the unit has no switches.
        const SourceSwitches switches =
            unit.srcInfo < srcinfoSize ? readSrcinfo(sections, unit.srcInfo) : SourceSwitches{};
        if (hasTable(unit, line)) {
            bool fileChosen = false;
            const auto beforeEntry = [&](std::uint64_t at) {
                const auto found = switches.find(at);
                if (found != switches.end()) {
                    const SourceSwitch& to = found->second;
                    fileChosen = true;
                    return enterFile(to.name, to.directory.empty() ? unit.compDir : to.directory, unit.id, at);
                }
                // Lines before the unit's first switch belong to its own file,
                // not to whichever file the previous unit left current.
                if (!fileChosen) {
                    fileChosen = true;
                    return enterFile(unit.name, unit.compDir, unit.id, at);
                }
                return true;
            };
            if (!readTable(line, unit.stmtList, beforeEntry)) return false;
        }
        if (!progress->update(srcinfoSize + line.offset())) throw CLoadError(load_errors::kCancelled);
    }
    if (!progress->update(srcinfoSize + line.size())) throw CLoadError(load_errors::kCancelled);
    return true;
}

}  // namespace qel::core::loaders
