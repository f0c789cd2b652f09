#include "core/loaders/elf/elf_reader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/loaders/dwarf1/dwarf1_sections.h"
#include "core/loaders/dwarf2/dwarf2_line_reader.h"
#include "core/loaders/dwarf2/dwarf2_reader.h"
#include "core/loaders/elf/elf_file.h"
#include "core/loaders/elf/elf_file_bytes.h"
#include "core/loaders/elf/elf_image_mode.h"
#include "core/loaders/elf/elf_section_windows.h"
#include "core/loaders/elf/elf_symbols.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

namespace {

// The sections the reader looks for by exact name; the later of two
// sections with one name wins.
struct DebugSectionIndexes {
    const ElfSection* strtab = nullptr;
    const ElfSection* symtab = nullptr;
    const ElfSection* abbrev = nullptr;
    const ElfSection* info = nullptr;
    const ElfSection* line = nullptr;
    const ElfSection* str = nullptr;
    const ElfSection* loc = nullptr;
    const ElfSection* ranges = nullptr;
    const ElfSection* debug = nullptr;
    const ElfSection* dwarf1Line = nullptr;
    const ElfSection* srcinfo = nullptr;
    const ElfSection* sfnames = nullptr;
};

DebugSectionIndexes findDebugSections(const ElfFile& file) {
    DebugSectionIndexes found;
    const auto& sections = file.sections();
    // Section 0 is the null section; a name on it does not count.
    for (std::size_t i = 1; i < sections.size(); ++i) {
        const ElfSection& s = sections[i];
        if (s.name == ".strtab") found.strtab = &s;
        else if (s.name == ".symtab") found.symtab = &s;
        else if (s.name == ".debug_abbrev") found.abbrev = &s;
        else if (s.name == ".debug_info") found.info = &s;
        else if (s.name == ".debug_line") found.line = &s;
        else if (s.name == ".debug_str") found.str = &s;
        else if (s.name == ".debug_loc") found.loc = &s;
        else if (s.name == ".debug_ranges") found.ranges = &s;
        else if (s.name == ".debug") found.debug = &s;
        else if (s.name == ".line") found.dwarf1Line = &s;
        else if (s.name == ".debug_srcinfo") found.srcinfo = &s;
        else if (s.name == ".debug_sfnames") found.sfnames = &s;
    }
    return found;
}

// Makes a range of the file's bytes present before they are read; a no-op
// when the whole file is in memory already.
using NeedBytes = std::function<void(std::uint64_t offset, std::uint64_t size)>;

// Gives back the memory of a range the reader is done with; a no-op when the
// bytes are the caller's.
using ForgetBytes = NeedBytes;

// The ways to the file's bytes, so that each section takes memory only while
// it is being read.
struct FileAccess {
    NeedBytes need;
    ForgetBytes forget;
    // The file on disk, whose sections may also be read piece by piece;
    // none when the bytes are the caller's.
    const ElfFileBytes* file = nullptr;
    void section(const ElfSection* s) const { sectionRange(need, s); }
    void done(const ElfSection* s) const { sectionRange(forget, s); }

private:
    static void sectionRange(const NeedBytes& f, const ElfSection* s) {
        if (s && !s->bytes.empty()) f(s->offset, s->bytes.size());
    }
};

void readDwarf1Info(const ElfFile& file, const DebugSectionIndexes& found, ElfLoadServices& services) {
    Dwarf1Sections dwarf;
    dwarf.order = file.order();
    const auto take = [](const ElfSection* s, std::span<const std::uint8_t>& bytes, bool& present) {
        present = s != nullptr;
        if (s) bytes = s->bytes;
    };
    take(found.debug, dwarf.debug, dwarf.hasDebug);
    take(found.dwarf1Line, dwarf.line, dwarf.hasLine);
    take(found.srcinfo, dwarf.srcinfo, dwarf.hasSrcinfo);
    take(found.sfnames, dwarf.sfnames, dwarf.hasSfnames);
    Dwarf1_ReadDebugInfo(dwarf, services);
}

void readDebugInfo(const ElfFile& file, const DebugSectionIndexes& found, const FileAccess& access,
                   ElfLoadServices& services) {
    Dwarf2Sections dwarf;
    dwarf.order = file.order();
    dwarf.hasAbbrev = found.abbrev != nullptr;
    dwarf.hasInfo = found.info != nullptr;
    dwarf.hasLine = found.line != nullptr;
    if (found.abbrev) dwarf.abbrev = found.abbrev->bytes;
    if (found.info) dwarf.info = found.info->bytes;
    if (found.line) dwarf.line = found.line->bytes;
    if (found.str) dwarf.str = found.str->bytes;
    if (found.loc) dwarf.loc = found.loc->bytes;
    if (found.ranges) dwarf.ranges = found.ranges->bytes;

    if (!dwarf.hasAbbrev || !dwarf.hasInfo) {
        // Nothing to read, but a file cut short still fails as it would.
        for (const ElfSection* s : {found.abbrev, found.info, found.line, found.str}) access.section(s);
        return;
    }
    for (const ElfSection* s : {found.abbrev, found.str, found.loc, found.ranges}) access.section(s);
    // The units are read one after the other into reused windows, so the
    // entries are not held whole while the records they made pile up.
    std::optional<ElfSectionWindows> windows;
    if (access.file) {
        windows.emplace(*access.file, found.info->offset, found.info->bytes.size());
        dwarf.fetchInfo = [&windows](std::uint64_t from, std::uint64_t size) { return windows->fetch(from, size); };
    }
    if (!Dwarf2_Load(dwarf, services)) throw CLoadError(load_errors::kReadFailed);
    // The line programs need only what the units left in the reader's state:
    // the entries' bytes go before the lines take their memory.
    windows.reset();
    for (const ElfSection* s : {found.abbrev, found.str, found.loc, found.ranges}) access.done(s);
    if (dwarf.hasLine) {
        access.section(found.line);
        if (!Dwarf2_LoadLine(dwarf, services)) throw CLoadError(load_errors::kReadFailed);
        access.done(found.line);
    }
}

void buildImage(const ElfFile& file, ElfImageMode mode, ElfLoadServices& services) {
    if (mode == ElfImageMode::ProgramHeaders) {
        const auto& segments = file.programHeaders();
        auto progress = services.openProgress(segments.size(), "Loading Assembler Information",
                                              "Reading the data for downloading...");
        std::uint64_t n = 0;
        for (const ElfProgramHeader& p : segments) {
            if (p.type == kSegmentLoad && p.filesz != 0) {
                // The block's last address must exist: a segment that would
                // wrap the address space is broken, not downloadable.
                if (!fileRangeFits(file.file(), p.offset, p.filesz) ||
                    std::uint64_t{p.paddr} + p.filesz - 1 > 0xFFFFFFFFu)
                    throw CLoadError(load_errors::kWrongInformation);
                const auto bytes = file.file().subspan(p.offset, p.filesz);
                services.addImageBlock(p.paddr, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            }
            if (!progress->update(++n)) throw CLoadError(load_errors::kCancelled);
        }
        return;
    }
    const auto& sections = file.sections();
    auto progress = services.openProgress(sections.size(), "Loading Assembler Information",
                                          "Reading the data for downloading...");
    std::uint64_t n = 0;
    for (const ElfSection& s : sections) {
        if ((s.flags & kSectionFlagAlloc) && s.type != kSectionNoBits && !s.bytes.empty()) {
            if (std::uint64_t{s.addr} + s.bytes.size() - 1 > 0xFFFFFFFFu)
                throw CLoadError(load_errors::kWrongInformation);
            services.addImageBlock(s.addr, std::vector<std::uint8_t>(s.bytes.begin(), s.bytes.end()));
        }
        if (!progress->update(++n)) throw CLoadError(load_errors::kCancelled);
    }
}

ElfImageMode imageModeOrFail(std::int32_t crossType) {
    const auto mode = elfImageModeFor(crossType);
    if (!mode)
        throw CLoadError(load_errors::kUnexpectedFormat);
    return *mode;
}

bool loadElf(std::span<const std::uint8_t> bytes, const FileAccess& access, ElfImageMode mode,
             std::int32_t fileType, ElfLoadServices& services) {
    const NeedBytes& need = access.need;
    need(0, kElfHeaderSize);
    ElfFile file(bytes);
    services.setEntryPoint(file.header().entry);
    need(file.header().phoff, std::uint64_t{file.header().phnum} * kElfProgramHeaderSize);
    need(file.header().shoff, std::uint64_t{file.header().shnum} * kElfSectionHeaderSize);
    file.readHeaderTables();

    {
        auto progress = services.openProgress(file.sections().size(), "Loading Assembler Information",
                                              "Reading the contents of the sections...");
        for (std::size_t i = 0; i < file.sections().size(); ++i) {
            file.readSectionContents(i);
            if (!progress->update(i + 1)) throw CLoadError(load_errors::kCancelled);
        }
    }
    if (file.header().shstrndx < file.sections().size())
        access.section(&file.sections()[file.header().shstrndx]);
    file.nameSections();
    registerElfSections(file, services);

    const DebugSectionIndexes found = findDebugSections(file);
    access.section(found.symtab);
    access.section(found.strtab);
    registerElfSymbols(file, found.symtab, found.strtab, services);
    // The symbol tables hold copies of the names.
    access.done(found.symtab);
    access.done(found.strtab);

    if (fileType == kFileTypeElfDwarf1) {
        for (const ElfSection* s : {found.debug, found.dwarf1Line, found.srcinfo, found.sfnames}) access.section(s);
        readDwarf1Info(file, found, services);
    } else if (fileType == kFileTypeElfDwarf2) {
        readDebugInfo(file, found, access, services);
    } else {
        throw CLoadError(load_errors::kUnexpectedFormat);
    }

    if (services.hasImage()) {
        need(0, bytes.size());
        buildImage(file, mode, services);
    }
    return true;
}

}  // namespace

bool Elf_LoadBytes(std::span<const std::uint8_t> file, std::int32_t fileType, std::int32_t crossType,
                   ElfLoadServices& services) {
    const NeedBytes none = [](std::uint64_t, std::uint64_t) {};
    return loadElf(file, FileAccess{none, none}, imageModeOrFail(crossType), fileType, services);
}

bool Elf_Load(const std::string& path, std::int32_t fileType, std::int32_t crossType,
              ElfLoadServices& services) {
    const ElfImageMode mode = imageModeOrFail(crossType);
    // Only the ranges the load reads take memory: a symbols-only load of a
    // large program skips its code.
    ElfFileBytes file(path);
    const FileAccess access{
        [&file](std::uint64_t offset, std::uint64_t size) { file.read(offset, size); },
        [&file](std::uint64_t offset, std::uint64_t size) { file.forget(offset, size); }, &file};
    return loadElf(file.bytes(), access, mode, fileType, services);
}

}  // namespace qel::core::loaders
