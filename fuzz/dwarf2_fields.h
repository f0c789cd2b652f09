// The DWARF 2 readers' table of fields (fuzz/field_edges.h) in a valid ELF
// file: in .debug_abbrev each abbreviation's code and tag (the tag indexes
// the reader's table of tags); in .debug_info each unit's length,
// abbreviation offset and address size, each entry's abbreviation code and
// each attribute value that counts or points (references against their
// unit, string offsets against .debug_str, block lengths against what is
// left, the statement list against .debug_line, sizes, bit places, array
// bounds, counts, member places and file indexes against their own value);
// in .debug_line each program's length, header length, line range,
// opcode base and standard opcode lengths, each file's directory index and
// each file index and extended length of its program (against the files and
// what is left); in .debug_loc each expression's length against what is
// left, and each location given as an offset against the section; each
// range list given as an offset (DW_AT_ranges) against .debug_ranges. Values
// that neither count nor point (addresses, other
// constants, flags, line advances, forms) are passed over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/elf_fields.h"

namespace qel::fuzz {

namespace dwarf2_fields {

struct Abbrev {
    bool children = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> specs;  // attribute, form
};
using AbbrevTable = std::vector<Abbrev>;  // by code; 0 unused

inline constexpr std::uint64_t kLastTag = 0x35;  // the last tag the reader's table indexes

// Every table of the section, by its offset.
inline std::map<std::size_t, AbbrevTable> abbrevFields(const FileBytes& f, const ElfSectionPlace& s, FieldTable& table) {
    std::map<std::size_t, AbbrevTable> tables;
    FieldWalk w(f, s.offset, s.offset + s.size, table);
    while (!w.done()) {
        const std::size_t tableAt = w.at() - s.offset;
        AbbrevTable& codes = tables[tableAt];
        codes.emplace_back();
        for (;;) {
            const std::string n = "abbrev" + std::to_string(w.at() - s.offset);
            if (w.done()) break;
            const std::uint64_t code = w.uleb(n + "-code", codes.size());
            if (code == 0) break;
            Abbrev a;
            w.uleb(n + "-tag", kLastTag + 1);
            a.children = w.fixed(1) != 0;
            while (!w.done()) {
                const std::uint64_t name = w.uleb();
                const std::uint64_t form = w.uleb();
                if (name == 0 && form == 0) break;
                a.specs.push_back({name, form});
            }
            codes.push_back(a);
        }
    }
    return tables;
}

// Attributes whose constant counts, sizes or points: the statement list
// (an offset into .debug_line), byte and bit sizes and offsets, array
// bounds and counts, a member's place and the declaring file's index.
inline constexpr std::uint64_t kStmtList = 0x10;
inline constexpr std::uint64_t kCountedAttributes[] = {kStmtList, 0x0b, 0x0c, 0x0d, 0x22, 0x2f, 0x37, 0x38, 0x3a};
// A location or frame base given as a constant is an offset into .debug_loc.
inline constexpr std::uint64_t kLocation = 0x02, kFrameBase = 0x40;
// A function's, block's or unit's pieces: an offset into .debug_ranges.
inline constexpr std::uint64_t kRanges = 0x55;

// The bound of a counted constant: the statement list's is the line
// section; any other is valid at its own value.
struct Constant {
    bool counted = false;
    std::optional<std::uint64_t> bound;
};

// One attribute value of `form`; false where the form is not one to walk.
inline bool valueFields(FieldWalk& w, std::uint64_t form, const std::string& n, std::size_t unitSize,
                        std::size_t infoSize, std::size_t strSize, const Constant& constant = {}) {
    const std::size_t left = w.end() > w.at() ? w.end() - w.at() : 0;
    // A counted constant of `width` bytes (0: variable length) at its bound.
    const auto data = [&](std::size_t width) {
        const std::string name = constant.counted ? n + "-constant" : std::string{};
        const std::size_t start = w.at();
        const std::uint64_t value = width == 0 ? w.uleb() : w.fixed(width);
        w.seek(start);
        const std::uint64_t bound = constant.bound.value_or(value);
        if (width == 0) w.uleb(name, bound);
        else w.fixed(width, name, bound);
    };
    switch (form) {
    case 0x01: w.skip(4); return true;
    case 0x03: w.skip(w.fixed(2, n + "-block2", left - 2)); return true;
    case 0x04: w.skip(w.fixed(4, n + "-block4", left - 4)); return true;
    case 0x05: data(2); return true;
    case 0x06: data(4); return true;
    case 0x07: w.skip(8); return true;
    case 0x08: w.text(); return true;
    case 0x09: {
        const std::size_t start = w.at();
        const std::uint64_t length = w.uleb();
        w.seek(start);
        w.uleb(n + "-block", left - (w.at() - start));
        w.skip(length);
        return true;
    }
    case 0x0a: w.skip(w.fixed(1, n + "-block1", left - 1)); return true;
    case 0x0b: data(1); return true;
    case 0x0c: w.skip(1); return true;
    case 0x0d: w.sleb(); return true;
    case 0x0e: w.fixed(4, n + "-strp", strSize); return true;
    case 0x0f: data(0); return true;
    case 0x10: w.fixed(4, n + "-ref-addr", infoSize); return true;
    case 0x11: w.fixed(1, n + "-ref1", unitSize); return true;
    case 0x12: w.fixed(2, n + "-ref2", unitSize); return true;
    case 0x13: w.fixed(4, n + "-ref4", unitSize); return true;
    case 0x14: w.fixed(8, n + "-ref8", unitSize); return true;
    case 0x15: w.uleb(n + "-ref-udata", unitSize); return true;
    case 0x16: return valueFields(w, w.uleb(), n, unitSize, infoSize, strSize, constant);
    default: return false;
    }
}

inline void infoFields(const FileBytes& f, const ElfSectionPlace& s, const std::map<std::size_t, AbbrevTable>& tables,
                       std::size_t abbrevSize, std::size_t strSize, std::size_t lineSize, std::size_t locSize,
                       std::size_t rangesSize, FieldTable& table) {
    FieldWalk w(f, s.offset, s.offset + s.size, table);
    while (!w.done()) {
        const std::size_t unit = w.at();
        const std::string u = "unit" + std::to_string(unit - s.offset);
        const std::size_t length = w.fixed(4, u + "-length", s.offset + s.size - unit - 4);
        const std::size_t unitEnd = std::min(unit + 4 + length, s.offset + s.size);
        w.skip(2);  // version
        const std::size_t abbrevAt = w.fixed(4, u + "-abbrev-offset", abbrevSize);
        w.fixed(1, u + "-address-size", 4);
        const auto found = tables.find(abbrevAt);
        if (found == tables.end()) return;
        const AbbrevTable& codes = found->second;
        FieldWalk e(f, w.at(), unitEnd, table);
        while (!e.done()) {
            const std::string n = "entry" + std::to_string(e.at() - s.offset);
            const std::uint64_t code = e.uleb(n + "-code", codes.size());
            if (code == 0) continue;
            if (code >= codes.size()) return;
            for (std::size_t k = 0; k < codes[code].specs.size(); ++k) {
                const auto [attribute, form] = codes[code].specs[k];
                Constant constant;
                constant.counted = std::find(std::begin(kCountedAttributes), std::end(kCountedAttributes), attribute) !=
                                   std::end(kCountedAttributes);
                if (attribute == kStmtList) constant.bound = lineSize;
                if (attribute == kLocation || attribute == kFrameBase) {
                    constant.counted = true;
                    constant.bound = locSize;
                }
                if (attribute == kRanges) {
                    constant.counted = true;
                    constant.bound = rangesSize;
                }
                if (!valueFields(e, form, n + "-value" + std::to_string(k), unitEnd - unit, s.size, strSize, constant))
                    return;
            }
        }
        w.seek(unitEnd);
    }
}

inline void lineFields(const FileBytes& f, const ElfSectionPlace& s, FieldTable& table) {
    FieldWalk w(f, s.offset, s.offset + s.size, table);
    while (w.end() - w.at() >= 16) {
        const std::size_t unit = w.at();
        const std::string u = "line" + std::to_string(unit - s.offset);
        const std::size_t length = w.fixed(4, u + "-length", s.offset + s.size - unit - 4);
        const std::size_t end = std::min(unit + 4 + length, s.offset + s.size);
        w.skip(2);  // version
        const std::size_t headerLength = w.fixed(4, u + "-header-length", end - w.at() - 4);
        const std::size_t program = w.at() + headerLength;
        w.skip(3);  // minimum instruction length, default is_stmt, line base
        w.fixed(1, u + "-line-range", 0);
        const std::size_t opcodeBase = w.fixed(1, u + "-opcode-base", 13);
        std::vector<std::uint64_t> operands;
        for (std::size_t k = 1; k < opcodeBase; ++k)
            operands.push_back(w.fixed(1, u + "-opcode-length" + std::to_string(k), 0));
        std::size_t directories = 1;
        while (!w.done() && f.at(w.at()) != 0) w.text(), ++directories;
        w.skip(1);
        std::size_t files = 1;
        while (!w.done() && f.at(w.at()) != 0) {
            const std::string file = u + "-file" + std::to_string(files++);
            w.text();
            w.uleb(file + "-directory", directories);
            w.uleb(), w.uleb();  // time, length
        }
        FieldWalk p(f, program, end, table);
        while (!p.done()) {
            const std::string n = u + "-op" + std::to_string(p.at() - s.offset);
            const std::uint8_t op = static_cast<std::uint8_t>(p.fixed(1));
            if (op == 0) {
                const std::size_t left = p.end() - p.at();
                const std::uint64_t length = p.uleb(n + "-extended-length", left - 1);
                const std::size_t next = p.at() + length;
                p.seek(next);
            } else if (op == 3) {
                p.sleb();
            } else if (op == 4) {
                p.uleb(n + "-file", files);
            } else if (op == 9) {
                p.skip(2);
            } else if (op < opcodeBase && op - 1u < operands.size()) {
                for (std::uint64_t k = 0; k < operands[op - 1]; ++k) p.uleb();
            }
        }
        w.seek(end);
    }
}

// Each location list's expression lengths, against what is left of the
// section; the lists follow one another, each ended by two zero addresses.
inline void locFields(const FileBytes& f, const ElfSectionPlace& s, FieldTable& table) {
    FieldWalk w(f, s.offset, s.offset + s.size, table);
    while (w.end() - w.at() >= 8) {
        const std::string n = "loc" + std::to_string(w.at() - s.offset);
        const std::uint64_t begin = w.fixed(4);
        const std::uint64_t end = w.fixed(4);
        if ((begin == 0 && end == 0) || begin == 0xFFFFFFFFu) continue;
        if (w.end() - w.at() < 2) return;
        w.skip(w.fixed(2, n + "-length", w.end() - w.at() - 2));
    }
}

}  // namespace dwarf2_fields

// The fields of the file's DWARF 2 sections; none where it has none.
inline FieldTable dwarf2Fields(std::span<const std::uint8_t> bytes) {
    const FileBytes f = elfBytes(bytes);
    const std::vector<ElfSectionPlace> sections = elfSections(bytes);
    FieldTable table;
    const ElfSectionPlace* abbrev = elfSection(sections, ".debug_abbrev");
    const ElfSectionPlace* info = elfSection(sections, ".debug_info");
    const ElfSectionPlace* str = elfSection(sections, ".debug_str");
    const ElfSectionPlace* line = elfSection(sections, ".debug_line");
    const ElfSectionPlace* loc = elfSection(sections, ".debug_loc");
    const ElfSectionPlace* ranges = elfSection(sections, ".debug_ranges");
    if (abbrev && info) {
        const auto tables = dwarf2_fields::abbrevFields(f, *abbrev, table);
        dwarf2_fields::infoFields(f, *info, tables, abbrev->size, str ? str->size : 0, line ? line->size : 0,
                                  loc ? loc->size : 0, ranges ? ranges->size : 0, table);
    }
    if (line) dwarf2_fields::lineFields(f, *line, table);
    if (loc) dwarf2_fields::locFields(f, *loc, table);
    return table;
}

}  // namespace qel::fuzz
