/*
 * Walks a parsed ELF file's sections, then the entries of its symbol table, and passes those worth
 * keeping to the SYMTAB_ functions. A zero result from one of these becomes a load error, and each
 * pass asks its progress display after every item whether to go on. What was registered before
 * such an exception is not taken back here. Symbol names are handed over as pointers into the
 * string table, whose bytes must be present during that pass.
 */
#include "core/loaders/elf/elf_symbols.h"

#include <string>

#include "core/loaders/load_error.h"
#include "core/loaders/elf/section_cursor.h"
#include "core/symbols/symtab.h"

namespace qel::core::loaders {

namespace {

constexpr std::uint16_t kSectionAbsolute = 0xFFF1;
constexpr std::uint8_t kSymNoType = 0;
constexpr std::uint8_t kSymObject = 1;
constexpr std::uint8_t kSymFunc = 2;
constexpr std::uint8_t kBindGlobal = 1;

void registered(int result) {
    if (result == 0) throw CLoadError(load_errors::kNoMemory);
}

// The letters keep the order w, a, x: alloc and exec together give "ax".
std::string attributeText(std::uint32_t flags) {
    std::string text;
    if (flags & kSectionFlagWrite) text += 'w';
    if (flags & kSectionFlagAlloc) text += 'a';
    if (flags & kSectionFlagExec) text += 'x';
    return text;
}

// The name at `offset` of the string table; NUL-terminated inside it.
const char* symbolName(const ElfSection* strtab, std::uint32_t offset, ByteOrder order) {
    if (strtab == nullptr || strtab->bytes.empty()) {
        // With no string table only offset 0, an unnamed symbol, is acceptable.
        if (offset == 0) return "";
        throw CLoadError(load_errors::kWrongInformation);
    }
    SectionCursor c(strtab->bytes, order);
    try {
        c.seek(offset);
        // cstring() has found the NUL inside the section, so the bare pointer can be used as a C
        // string.
        return c.cstring().data();
    } catch (const SectionOverrun&) {
        throw CLoadError(load_errors::kWrongInformation);
    }
}

}  // namespace

void registerElfSections(const ElfFile& file, ElfLoadServices& services) {
    const auto& sections = file.sections();
    auto progress = services.openProgress(sections.size(), "Loading Section Information",
                                          "Loading information of the sections...");
    std::uint64_t n = 0;
    for (const ElfSection& s : sections) {
        if (s.flags & (kSectionFlagWrite | kSectionFlagAlloc | kSectionFlagExec)) {
            const std::string name(s.name);
            registered(SYMTAB_AddSection(name.c_str(), s.addr, s.size, attributeText(s.flags).c_str(), ""));
        }
        if (!progress->update(++n)) throw CLoadError(load_errors::kCancelled);
    }
}

void registerElfSymbols(const ElfFile& file, const ElfSection* symtab, const ElfSection* strtab,
                        ElfLoadServices& services) {
    if (symtab == nullptr || symtab->bytes.empty()) return;
    // An entry size that cannot hold an entry would make every entry overlap
    // the next or divide by zero: the table is not usable.
    if (symtab->entsize < kElfSymbolSize) throw CLoadError(load_errors::kWrongInformation);
    // A trailing partial entry is left out: size 100 with entsize 16 gives 6 entries.
    const std::uint32_t count = symtab->size / symtab->entsize;
    const auto& sections = file.sections();
    auto progress = services.openProgress(count, "Loading Information", "Loading information of the sections...");
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entries lie entsize apart, but only their first kElfSymbolSize bytes are read: with
        // entsize 24, entry 2 starts at byte 48.
        SectionCursor c(symtab->bytes.subspan(std::size_t{i} * symtab->entsize, kElfSymbolSize), file.order());
        const std::uint32_t nameOffset = c.u32();
        const std::uint32_t value = c.u32();
        const std::uint32_t size = c.u32();
        const std::uint8_t info = c.u8();
        c.skip(1);  // st_other
        const std::uint16_t shndx = c.u16();
        // The type is the low half of the byte, the binding the high half: 0x12 is a global
        // function.
        const std::uint8_t type = info & 0xF;
        const bool global = (info >> 4) == kBindGlobal;

        if (type == kSymNoType) {
            // An absolute value is not an address in a section, so it is registered as a symbol
            // and not as a label. Other untyped entries count only when their section index lies
            // in the table and that section is allocated.
            if (shndx == kSectionAbsolute) {
                const char* name = symbolName(strtab, nameOffset, file.order());
                registered(global ? SYMTAB_AddGlobalSym(name, value) : SYMTAB_AddLocalSym(name, value));
            } else if (shndx < sections.size() && (sections[shndx].flags & kSectionFlagAlloc)) {
                const char* name = symbolName(strtab, nameOffset, file.order());
                registered(global ? SYMTAB_AddGlobalLabel(name, value) : SYMTAB_AddLocalLabel(name, value));
            }
        } else if (type == kSymObject) {
            const char* name = symbolName(strtab, nameOffset, file.order());
            registered(global ? SYMTAB_AddGlobalLabel(name, value) : SYMTAB_AddLocalLabel(name, value));
        } else if (type == kSymFunc) {
            const char* name = symbolName(strtab, nameOffset, file.order());
            // A function gets both a label and a function record with its size; the binding is not
            // consulted here.
            registered(SYMTAB_AddGlobalLabel(name, value));
            registered(SYMTAB_AddFunction(name, value, size));
        }
        if (!progress->update(i + 1)) throw CLoadError(load_errors::kCancelled);
    }
}

}  // namespace qel::core::loaders
