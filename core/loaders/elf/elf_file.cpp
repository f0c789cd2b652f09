/*
 * Takes apart a 32-bit ELF file that the caller holds in memory. The constructor decodes the
 * header and so settles the byte order; the header tables, the section contents and the names are
 * then read by separate calls, in that order, because each works on what the one before left in
 * the object. Contents and names are views into the caller's bytes, not copies, so those bytes
 * must stay in place as long as the views are used.
 */
#include "core/loaders/elf/elf_file.h"

#include <algorithm>

#include "core/loaders/load_error.h"
#include "core/loaders/elf/section_cursor.h"

namespace qel::core::loaders {

namespace {

constexpr std::uint8_t kMagic[4] = {0x7F, 'E', 'L', 'F'};

[[noreturn]] void wrongInformation() { throw CLoadError(load_errors::kWrongInformation); }

// `out` is written even when the header is refused, so it counts only after true is returned; a
// second try overwrites each field.
bool headerAccepted(std::span<const std::uint8_t> file, ByteOrder order, ElfHeader& out) {
    SectionCursor c(file.first(kElfHeaderSize), order);
    const auto ident = c.take(16);
    c.skip(2 + 2 + 4);  // e_type, e_machine, e_version: not checked
    out.entry = c.u32();
    out.phoff = c.u32();
    out.shoff = c.u32();
    c.skip(4);  // e_flags
    out.ehsize = c.u16();
    c.skip(2);  // e_phentsize: entries are read as 32 bytes
    out.phnum = c.u16();
    c.skip(2);  // e_shentsize: entries are read as 40 bytes
    out.shnum = c.u16();
    out.shstrndx = c.u16();
    // The magic bytes read alike in either order, so the header size decides: the bytes 34 00 give
    // 52 as little-endian but 13312 as big-endian.
    return std::equal(ident.begin(), ident.begin() + 4, kMagic) && out.ehsize == kElfHeaderSize;
}

// `count` entries of `entrySize` bytes from `offset`, each read by `entry`;
// the caller has checked that the table lies in the file.
template <class T, class ReadEntry>
std::vector<T> readTable(std::span<const std::uint8_t> file, ByteOrder order, std::uint32_t offset,
                         std::uint32_t count, std::size_t entrySize, ReadEntry entry) {
    std::vector<T> table;
    table.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each entry gets a cursor over exactly its own bytes, so `entry` may leave fields at the
        // end unread. Entry 2 of a table of 40-byte entries at 0x100 starts at 0x150.
        SectionCursor c(file.subspan(offset + i * entrySize, entrySize), order);
        table.push_back(entry(c));
    }
    return table;
}

}  // namespace

bool fileRangeFits(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint64_t size) {
    // Written as a subtraction so that huge values can't wrap as a sum would. For a file of 100
    // bytes, offset 90 and size 20, only 10 remain and the range is refused; an empty range at
    // offset 100 fits.
    return offset <= file.size() && size <= file.size() - offset;
}

ElfFile::ElfFile(std::span<const std::uint8_t> file) : file_(file) {
    if (file.size() < kElfHeaderSize) throw CLoadError(load_errors::kBrokenFile);
    // The identification's data byte is not trusted: the order in which the
    // header size reads as 52 is the file's order.
    if (headerAccepted(file, ByteOrder::Little, header_)) {
        order_ = ByteOrder::Little;
    } else if (headerAccepted(file, ByteOrder::Big, header_)) {
        order_ = ByteOrder::Big;
    } else {
        throw CLoadError(load_errors::kBrokenFile);
    }
}

void ElfFile::readHeaderTables() {
    const std::uint64_t phBytes = std::uint64_t{header_.phnum} * kElfProgramHeaderSize;
    const std::uint64_t shBytes = std::uint64_t{header_.shnum} * kElfSectionHeaderSize;
    // A table with no entries is not checked, since its offset is then not used to read anything.
    if (header_.phnum != 0 && !fileRangeFits(file_, header_.phoff, phBytes)) wrongInformation();
    if (header_.shnum != 0 && !fileRangeFits(file_, header_.shoff, shBytes)) wrongInformation();

    segments_ = readTable<ElfProgramHeader>(file_, order_, header_.phoff, header_.phnum, kElfProgramHeaderSize,
                                            [](SectionCursor& c) {
                                                ElfProgramHeader p;
                                                p.type = c.u32();
                                                p.offset = c.u32();
                                                p.vaddr = c.u32();
                                                p.paddr = c.u32();
                                                p.filesz = c.u32();
                                                p.memsz = c.u32();
                                                return p;
                                            });
    sections_ = readTable<ElfSection>(file_, order_, header_.shoff, header_.shnum, kElfSectionHeaderSize,
                                      [](SectionCursor& c) {
                                          ElfSection s;
                                          s.nameOffset = c.u32();
                                          s.type = c.u32();
                                          s.flags = c.u32();
                                          s.addr = c.u32();
                                          s.offset = c.u32();
                                          s.size = c.u32();
                                          c.skip(4 + 4 + 4);  // sh_link, sh_info, sh_addralign
                                          s.entsize = c.u32();
                                          return s;
                                      });
}

void ElfFile::readSectionContents(std::size_t index) {
    ElfSection& s = sections_.at(index);
    // These keep an empty span. A no-bits section can have a size but occupies no space in the
    // file, so its range must not be checked.
    if (s.type == kSectionNull || s.type == kSectionNoBits || s.size == 0) return;
    if (s.offset >= file_.size() || !fileRangeFits(file_, s.offset, s.size)) wrongInformation();
    s.bytes = file_.subspan(s.offset, s.size);
}

void ElfFile::nameSections() {
    // A file without a section-name table keeps its sections unnamed: they
    // are registered, but none is taken for a debugging section.
    if (header_.shstrndx == 0 || header_.shstrndx >= sections_.size()) return;
    // The name table is a section like the others: unless readSectionContents was called for its
    // index first, it is empty here and no section is named.
    const auto table = sections_[header_.shstrndx].bytes;
    if (table.empty()) return;
    for (ElfSection& s : sections_) {
        SectionCursor c(table, order_);
        try {
            c.seek(s.nameOffset);
            s.name = c.cstring();
        } catch (const SectionOverrun&) {
            wrongInformation();
        }
    }
}

}  // namespace qel::core::loaders
