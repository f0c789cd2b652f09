/*
 * Writes ELF images into memory byte by byte, in the byte order the caller picks. Bytes appends
 * numbers and strings, buildElf places headers and section contents around what it is given, and
 * sampleProgram uses both to make a small program with symbols and debug data. Lengths that are
 * not known yet are written as 0 and patched with put32 once the bytes they count are there.
 * buildElf works out all offsets before it writes anything, so its writing must follow the same
 * order as its counting.
 */
#include "elf_builder.h"

namespace qel::test {

using core::loaders::ByteOrder;

// u8 keeps only the low byte, so the shifted value needs no mask and bits above the sixteenth are
// dropped. 0x1234 becomes 34 12 in little-endian order and 12 34 in big-endian order.
Bytes& Bytes::u16(std::uint32_t v) {
    if (order_ == ByteOrder::Little) return u8(v).u8(v >> 8);
    return u8(v >> 8).u8(v);
}

Bytes& Bytes::u32(std::uint32_t v) {
    if (order_ == ByteOrder::Little) return u16(v).u16(v >> 16);
    return u16(v >> 16).u16(v);
}

// Seven bits at a time, lowest first, with the top bit set on each byte but the last: 300 becomes
// AC 02. The test comes after the write, so 0 still gives one byte. The byte order plays no part.
Bytes& Bytes::uleb(std::uint32_t v) {
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        u8(b);
    } while (v);
    return *this;
}

Bytes& Bytes::sleb(std::int32_t v) {
    for (;;) {
        const std::uint8_t b = v & 0x7F;
        v >>= 7;
        // Stops once the rest is only sign and bit 0x40 of this byte already shows that sign. -10
        // fits in the single byte 76, but 64 needs C0 00, because 40 alone would read back as -64.
        if ((v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40))) return u8(b);
        u8(b | 0x80);
    }
}

// Overwrites four bytes that must already be there; nothing is checked and the data does not grow.
void Bytes::put32(std::size_t at, std::uint32_t v) {
    Bytes tmp(order_);
    tmp.u32(v);
    for (int i = 0; i < 4; ++i) data[at + i] = tmp.data[i];
}

BuiltFile buildElf(ByteOrder order, const std::vector<BuiltSection>& given,
                   const std::vector<std::size_t>& segments, std::uint32_t entry) {
    std::vector<BuiltSection> sections;
    // The null section moves the caller's sections up by one, so indexes in `segments` and in
    // symbols count from 1.
    sections.push_back({"", 0, 0, 0, {}, 0, 0});
    sections.insert(sections.end(), given.begin(), given.end());
    BuiltSection names{".shstrtab", 3, 0, 0, {}, 0, 0};
    std::vector<std::uint32_t> nameAt;
    // Offset 0 of the name table is the empty name. With .text as the only given section, its name
    // is at 1 and .shstrtab at 7.
    names.bytes.push_back(0);
    for (auto& s : sections) {
        nameAt.push_back(s.name.empty() ? 0 : static_cast<std::uint32_t>(names.bytes.size()));
        if (!s.name.empty()) {
            names.bytes.insert(names.bytes.end(), s.name.begin(), s.name.end());
            names.bytes.push_back(0);
        }
    }
    // The name table is not in the list yet and has to add its own name. This must come before the
    // push_back below, which copies its bytes.
    nameAt.push_back(static_cast<std::uint32_t>(names.bytes.size()));
    names.bytes.insert(names.bytes.end(), names.name.begin(), names.name.end());
    names.bytes.push_back(0);
    sections.push_back(names);

    BuiltFile out;
    Bytes b(order);
    const std::uint32_t phoff = 52;
    // 52 bytes of file header and 32 for each program header, so two segments put the first
    // contents at 116.
    const std::uint32_t dataStart = phoff + 32 * static_cast<std::uint32_t>(segments.size());
    std::vector<std::uint32_t> dataAt;
    std::uint32_t at = dataStart;
    for (auto& s : sections) {
        dataAt.push_back(at);
        // Type 8 (NOBITS) has an offset but takes no room in the file, so the next section starts
        // at the same place.
        if (s.type != 8) at += static_cast<std::uint32_t>(s.bytes.size());
    }
    // Rounds up to a multiple of four: 117 becomes 120.
    const std::uint32_t shoff = (at + 3) & ~3u;

    b.u8(0x7F).u8('E').u8('L').u8('F').u8(1).u8(order == ByteOrder::Little ? 1 : 2).u8(1);
    while (b.size() < 16) b.u8(0);
    b.u16(2).u16(3).u32(1).u32(entry).u32(segments.empty() ? 0 : phoff).u32(shoff).u32(0);
    b.u16(52).u16(32).u16(static_cast<std::uint32_t>(segments.size())).u16(40);
    // The last index tells readers where the section names are, so .shstrtab must stay at the end.
    b.u16(static_cast<std::uint32_t>(sections.size())).u16(static_cast<std::uint32_t>(sections.size() - 1));
    out.programHeaderAt = phoff;
    for (std::size_t index : segments) {
        const auto& s = sections[index];
        // Size in the file and size in memory both come from the bytes, so a NOBITS section listed
        // here would make an empty segment.
        b.u32(1).u32(dataAt[index]).u32(s.addr).u32(s.addr).u32(static_cast<std::uint32_t>(s.bytes.size()));
        b.u32(static_cast<std::uint32_t>(s.bytes.size())).u32(5).u32(4);
    }
    for (auto& s : sections)
        if (s.type != 8) b.raw(s.bytes);
    while (b.size() < shoff) b.u8(0);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto& s = sections[i];
        // Kept so that a caller can find a header or its contents again and alter them.
        out.sectionHeaderAt.push_back(static_cast<std::uint32_t>(b.size()));
        out.sectionDataAt.push_back(dataAt[i]);
        const std::uint32_t size = s.type == 8 ? s.size : static_cast<std::uint32_t>(s.bytes.size());
        b.u32(nameAt[i]).u32(s.type).u32(s.flags).u32(s.addr).u32(i == 0 ? 0 : dataAt[i]).u32(size);
        b.u32(0).u32(0).u32(1).u32(s.entsize);
    }
    out.bytes = std::move(b.data);
    return out;
}

BuiltFile sampleProgram(ByteOrder order) {
    // Must match the order of the section list at the end of this function, as symbols and
    // segments refer to sections by these numbers.
    enum : std::uint32_t { kText = 1, kData, kBss, kAbbrev, kInfo, kLine, kStr, kSymtab, kStrtab };

    Bytes str(order);
    str.str("/home/src");
    const std::uint32_t mainAt = static_cast<std::uint32_t>(str.size());
    str.str("main");

    Bytes abbrev(order);
    abbrev.uleb(1).uleb(0x11).u8(1);
    abbrev.uleb(0x03).uleb(0x08).uleb(0x1b).uleb(0x0e).uleb(0x11).uleb(0x01).uleb(0x12).uleb(0x01);
    abbrev.uleb(0x10).uleb(0x06).uleb(0).uleb(0);
    abbrev.uleb(2).uleb(0x0b).u8(0).uleb(0x11).uleb(0x01).uleb(0x12).uleb(0x01).uleb(0).uleb(0);
    // No known tag has this number, but its forms are listed, so a reader can still work out how
    // many bytes to step over.
    abbrev.uleb(3).uleb(0x40).u8(0).uleb(0x03).uleb(0x08).uleb(0x0b).uleb(0x0b).uleb(0).uleb(0);
    abbrev.uleb(4).uleb(0x2e).u8(1).uleb(0x03).uleb(0x0e).uleb(0x11).uleb(0x01).uleb(0x12).uleb(0x01);
    abbrev.uleb(0).uleb(0).uleb(0);

    Bytes info(order);
    info.u32(0).u16(2).u32(0).u8(4);
    info.uleb(1).str("//c/work/a.c").u32(0).u32(0x1000).u32(0x1010).u32(0);
    info.uleb(4).u32(mainAt).u32(0x1000).u32(0x1010);
    info.uleb(2).u32(0x1004).u32(0x100c);
    // Closes the function, which makes the odd entry below a child of the unit.
    info.uleb(0);
    info.uleb(3).str("odd").u8(5);
    info.uleb(0);
    // The length does not count its own four bytes.
    info.put32(0, static_cast<std::uint32_t>(info.size() - 4));

    Bytes line(order);
    line.u32(0).u16(2).u32(0).u8(1).u8(1).u8(static_cast<std::uint8_t>(-5)).u8(14).u8(10);
    // Operand counts for opcodes 1 to 9, one fewer than the first special opcode, 10, given above.
    for (std::uint8_t n : {0, 1, 1, 1, 1, 0, 0, 0, 1}) line.u8(n);
    line.str("inc").u8(0);
    line.str("a.c").uleb(1).uleb(0).uleb(0).str("b.h").uleb(1).uleb(0).uleb(0).u8(0);
    // Counts from just after this field (6 + 4 = 10) to the first opcode, so it must be patched
    // before the program is appended.
    line.put32(6, static_cast<std::uint32_t>(line.size() - 10));
    line.u8(0).uleb(5).u8(2).u32(0x1000);  // set_address
    line.u8(1);                            // copy: a.c 1 @1000
    // 73 - 10 = 63; 63 / 14 = 4 is the address step, and the remainder 7 with the base -5 gives
    // the line step 2.
    line.u8(73);                           // special: +4, +2 -> a.c 3 @1004
    line.u8(4).uleb(2).u8(3).sleb(10).u8(1);  // b.h 13 @1004
    line.u8(6).u8(2).uleb(2).u8(1).u8(6);     // not a statement @1006
    // Opcode 9 takes a plain two-byte operand in the file's byte order, unlike the LEB128 operands
    // around it.
    line.u8(4).uleb(1).u8(9).u16(4).u8(3).sleb(-10).u8(1);  // a.c 3 @100a
    line.u8(2).uleb(6).u8(0).uleb(1).u8(1);  // end_sequence @1010
    line.put32(0, static_cast<std::uint32_t>(line.size() - 4));

    Bytes strtab(order);
    strtab.u8(0);
    auto name = [&](const char* n) {
        const auto at = static_cast<std::uint32_t>(strtab.size());
        strtab.str(n);
        return at;
    };
    Bytes symtab(order);
    // Each entry is 16 bytes, the entry size given for .symtab below. The high half of info8 is
    // the binding and the low half the type.
    auto sym = [&](std::uint32_t nameAt, std::uint32_t value, std::uint32_t size, std::uint8_t info8,
                   std::uint16_t shndx) { symtab.u32(nameAt).u32(value).u32(size).u8(info8).u8(0).u16(shndx); };
    sym(0, 0, 0, 0, 0);
    sym(name("main"), 0x1000, 16, 0x12, kText);      // global FUNC
    sym(name("counter"), 0x2000, 4, 0x01, kData);    // local OBJECT
    sym(name("LIMIT"), 0x40, 0, 0x10, 0xFFF1);       // global NOTYPE ABS
    sym(name("tick"), 0x1004, 0, 0x00, kText);       // local NOTYPE in code
    sym(name("dbg"), 0x10, 0, 0x10, kInfo);          // global NOTYPE, not allocated
    sym(name("helper"), 0x1008, 8, 0x02, kText);     // local FUNC
    sym(name("a.c"), 0, 0, 0x04, 0xFFF1);            // FILE

    std::vector<BuiltSection> sections = {
        {".text", 1, 6, 0x1000, std::vector<std::uint8_t>(16, 0x90), 0, 0},
        {".data", 1, 3, 0x2000, {1, 2, 3, 4}, 0, 0},
        {".bss", 8, 3, 0x2004, {}, 0, 8},
        {".debug_abbrev", 1, 0, 0, abbrev.data, 0, 0},
        {".debug_info", 1, 0, 0, info.data, 0, 0},
        {".debug_line", 1, 0, 0, line.data, 0, 0},
        {".debug_str", 1, 0x30, 0, str.data, 1, 0},
        {".symtab", 2, 0, 0, symtab.data, 16, 0},
        {".strtab", 3, 0, 0, strtab.data, 0, 0},
    };
    return buildElf(order, sections, {kText, kData}, 0x1000);
}

}  // namespace qel::test
