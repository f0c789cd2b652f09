// The DWARF 1.1 readers' table of fields (fuzz/field_edges.h) in a valid
// ELF file: in .debug each entry's length (against what is left of the
// section), tag (against the reader's table of tags) and each attribute
// value that counts or points (references against the section, block
// lengths against what is left of the entry, the statement list against
// .line, byte and bit sizes and places and strides against their own
// value); in .line each table's length; in .debug_srcinfo each record's
// offsets into .line and .debug_sfnames. Attribute codes, addresses and
// constants are passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/elf_fields.h"

namespace qel::fuzz {

namespace dwarf1_fields {

// The reader's table of tags ends here; a tag past it is read as any other.
inline constexpr std::uint64_t kLastTag = 0x0022;
// Attribute names (the code without its form) whose constant points or
// counts.
inline constexpr std::uint64_t kStmtList = 0x0100, kByteSize = 0x00b0, kBitOffset = 0x00c0, kBitSize = 0x00d0,
                               kStrideSize = 0x02e0;

inline void debugFields(const FileBytes& f, const ElfSectionPlace& s, std::size_t lineSize, FieldTable& table) {
    const std::size_t sectionEnd = s.offset + s.size;
    FieldWalk w(f, s.offset, sectionEnd, table);
    while (sectionEnd - w.at() >= 4) {
        const std::size_t entry = w.at();
        const std::string n = "entry" + std::to_string(entry - s.offset);
        const std::size_t length = w.fixed(4, n + "-length", sectionEnd - entry);
        if (length < 6 || entry + length > sectionEnd) {
            w.seek(entry + std::max<std::size_t>(length, 4));
            continue;
        }
        const std::size_t end = entry + length;
        FieldWalk e(f, w.at(), end, table);
        e.fixed(2, n + "-tag", kLastTag + 1);
        for (int k = 0; !e.done(); ++k) {
            const std::string a = n + "-attribute" + std::to_string(k);
            const std::uint64_t code = e.fixed(2);
            const std::size_t left = end - e.at();
            switch (code & 0xF) {
            case 1: e.skip(4); break;
            case 2: e.fixed(4, a + "-reference", s.size); break;
            case 3: e.skip(e.fixed(2, a + "-block2", left - 2)); break;
            case 4: e.skip(e.fixed(4, a + "-block4", left - 4)); break;
            case 5:
            case 6: {
                const std::size_t width = (code & 0xF) == 5 ? 2 : 4;
                const std::uint64_t name = code & 0xFFF0;
                if (name == kStmtList) {
                    e.fixed(width, a + "-stmt-list", lineSize);
                } else if (name == kByteSize || name == kBitOffset || name == kBitSize || name == kStrideSize) {
                    e.fixed(width, a + "-size", f.get(e.at(), width));  // valid at its value
                } else {
                    e.skip(width);
                }
                break;
            }
            case 7: e.skip(8); break;
            case 8: e.text(); break;
            default: e.seek(end); break;
            }
        }
        w.seek(end);
    }
}

inline void lineFields(const FileBytes& f, const ElfSectionPlace& s, FieldTable& table) {
    const std::size_t sectionEnd = s.offset + s.size;
    FieldWalk w(f, s.offset, sectionEnd, table);
    while (sectionEnd - w.at() >= 8) {
        const std::size_t unit = w.at();
        const std::string n = "line" + std::to_string(unit - s.offset);
        const std::size_t length = w.fixed(4, n + "-length", sectionEnd - unit);
        w.seek(std::min(unit + std::max<std::size_t>(length, 8), sectionEnd));
    }
}

// Each record: .line base, .debug_sfnames base, 12 bytes, then pairs of
// offsets up to an end mark.
inline void srcinfoFields(const FileBytes& f, const ElfSectionPlace& s, std::size_t lineSize, std::size_t namesSize,
                          FieldTable& table) {
    const std::size_t sectionEnd = s.offset + s.size;
    FieldWalk w(f, s.offset, sectionEnd, table);
    while (sectionEnd - w.at() >= 20) {
        const std::string n = "srcinfo" + std::to_string(w.at() - s.offset);
        w.fixed(4, n + "-line-base", lineSize);
        w.fixed(4, n + "-names-base", namesSize);
        w.skip(12);
        for (int k = 0; sectionEnd - w.at() >= 4; ++k) {
            const std::string p = n + "-pair" + std::to_string(k);
            if (w.fixed(4, p + "-line", lineSize) == 0xFFFFFFFF) break;
            if (sectionEnd - w.at() < 4 || w.fixed(4, p + "-name", namesSize) == 0xFFFFFFFF) break;
        }
    }
}

}  // namespace dwarf1_fields

inline FieldTable dwarf1Fields(std::span<const std::uint8_t> bytes) {
    const FileBytes f = elfBytes(bytes);
    const std::vector<ElfSectionPlace> sections = elfSections(bytes);
    FieldTable table;
    const ElfSectionPlace* line = elfSection(sections, ".line");
    const ElfSectionPlace* names = elfSection(sections, ".debug_sfnames");
    if (const ElfSectionPlace* debug = elfSection(sections, ".debug"))
        dwarf1_fields::debugFields(f, *debug, line ? line->size : 0, table);
    if (line) dwarf1_fields::lineFields(f, *line, table);
    if (const ElfSectionPlace* srcinfo = elfSection(sections, ".debug_srcinfo"))
        dwarf1_fields::srcinfoFields(f, *srcinfo, line ? line->size : 0, names ? names->size : 0, table);
    return table;
}

}  // namespace qel::fuzz
