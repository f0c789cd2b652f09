/*
 * Writes the bytes of DWARF 1.1 sections for the tests and wraps them in an ELF image. DebugWriter
 * works with two stacks: begin() writes zeros for the length and sibling and pushes the entry,
 * leaf() or parent() pops it and fills in the length, and close() ends a parent's children and
 * fills in its sibling. So an entry needs one leaf() or parent() after its attributes, and a
 * parent one close() after its children, innermost first. The line and source-information writers
 * return the offset at which their table or record starts, which a unit's attributes can then
 * refer to.
 */
#include "dwarf1_builder.h"

#include <algorithm>

namespace qel::test::dwarf1 {

// Returns the entry's offset in the section, the value that ref() takes to point at it.
std::uint32_t DebugWriter::begin(std::uint16_t tag, bool withSibling) {
    const std::uint32_t start = here();
    out.u32(0).u16(tag);
    // Zero can stand for "no sibling" because a real sibling value never lies there: even in an
    // entry at offset 0 it follows 4 bytes of length, 2 of tag and 2 of attribute code, at offset
    // 8.
    std::uint32_t siblingAt = 0;
    if (withSibling) {
        out.u16(at::sibling | form::ref);
        siblingAt = here();
        out.u32(0);
        // This record outlives the stacks, so patchSibling() can still find the place once the
        // entry has ended.
        siblingAt_.emplace_back(start, siblingAt);
    }
    entries_.push_back({start, siblingAt});
    return start;
}

DebugWriter& DebugWriter::data8(std::uint16_t name, std::uint32_t lo, std::uint32_t hi) {
    out.u16(name | form::data8);
    // One 8-byte unit in the file's order: a big-endian file writes the high word first.
    if (order_ == ByteOrder::Little) out.u32(lo).u32(hi);
    else out.u32(hi).u32(lo);
    return *this;
}

DebugWriter& DebugWriter::block2(std::uint16_t name, const std::vector<std::uint8_t>& v) {
    out.u16(name | form::block2).u16(static_cast<std::uint32_t>(v.size())).raw(v);
    return *this;
}

DebugWriter& DebugWriter::block4(std::uint16_t name, const std::vector<std::uint8_t>& v) {
    out.u16(name | form::block4).u32(static_cast<std::uint32_t>(v.size())).raw(v);
    return *this;
}

// Needs an entry begun and not yet ended. The length counts from its own field, so an entry with a
// tag and a sibling alone is 12 bytes long.
void DebugWriter::leaf() {
    const Open e = entries_.back();
    entries_.pop_back();
    out.put32(e.start, here() - e.start);
    if (e.siblingAt) out.put32(e.siblingAt, here());
}

// The length covers the entry's own attributes, not its children; the sibling stays zero until
// close() knows where they end.
void DebugWriter::parent() {
    const Open e = entries_.back();
    entries_.pop_back();
    out.put32(e.start, here() - e.start);
    parents_.push_back(e);
}

// The null entry is written first so that the sibling points past it: a childless 12-byte parent
// at 0 has its null entry at 12 and its sibling at 16.
void DebugWriter::close() {
    nullEntry();
    const Open e = parents_.back();
    parents_.pop_back();
    if (e.siblingAt) out.put32(e.siblingAt, here());
}

void DebugWriter::nullEntry(std::uint32_t length) {
    out.u32(length);
    if (length == 5) out.u8(0);
}

// The length and the tag take 6 bytes, so a length of 10 adds four zeros and one below 6 still
// writes 6 bytes.
void DebugWriter::padding(std::uint32_t length) {
    const std::uint32_t start = here();
    out.u32(length).u16(tag::padding);
    while (here() - start < length) out.u8(0);
}

// The entry must have been begun with a sibling, as the search result is used unchecked. Call this
// after leaf() or close(), which would overwrite the value.
void DebugWriter::patchSibling(std::uint32_t entry, std::uint32_t to) {
    const auto it = std::find_if(siblingAt_.begin(), siblingAt_.end(), [&](const auto& p) { return p.first == entry; });
    out.put32(it->second, to);
}

// No count of modifiers is written; it follows from the block's length less the 2 bytes of the
// type code, or less 4 for the reference in modUdt().
std::vector<std::uint8_t> modFund(ByteOrder order, const std::vector<std::uint8_t>& modifiers, std::uint16_t ft) {
    Bytes b(order);
    b.raw(modifiers).u16(ft);
    return b.data;
}

std::vector<std::uint8_t> modUdt(ByteOrder order, const std::vector<std::uint8_t>& modifiers, std::uint32_t ref) {
    Bytes b(order);
    b.raw(modifiers).u32(ref);
    return b.data;
}

// The first byte is the format: 4 is added for a referenced index type, 2 for a low bound given as
// an expression and 1 for such a high bound. Hence 0 here, 4 in utcc(), 1 in ftcx() and 6 in
// utxc().
Subscripts& Subscripts::ftcc(std::uint16_t ft, std::uint32_t low, std::uint32_t high) {
    out_.u8(0).u16(ft).u32(low).u32(high);
    return *this;
}

Subscripts& Subscripts::utcc(std::uint32_t ref, std::uint32_t low, std::uint32_t high) {
    out_.u8(4).u32(ref).u32(low).u32(high);
    return *this;
}

Subscripts& Subscripts::ftcx(std::uint16_t ft, std::uint32_t low, const std::vector<std::uint8_t>& high) {
    out_.u8(1).u16(ft).u32(low);
    expression(high);
    return *this;
}

Subscripts& Subscripts::utxc(std::uint32_t ref, const std::vector<std::uint8_t>& low, std::uint32_t high) {
    out_.u8(6).u32(ref);
    expression(low);
    out_.u32(high);
    return *this;
}

// The block nests inside the subscript data with its own 2-byte length; with one modifier it holds
// 3 bytes.
Subscripts& Subscripts::etModFund(const std::vector<std::uint8_t>& modifiers, std::uint16_t ft) {
    const auto block = modFund(order_, modifiers, ft);
    out_.u8(8).u16(at::mod_fund_type | form::block2).u16(static_cast<std::uint32_t>(block.size())).raw(block);
    return *this;
}

std::vector<std::uint8_t> elementList(ByteOrder order,
                                      const std::vector<std::pair<std::uint32_t, std::string>>& elements) {
    Bytes b(order);
    for (const auto& [value, name] : elements) b.u32(value).str(name);
    return b.data;
}

// Length and base take 8 bytes and an entry 4 + 2 + 4, so two entries give a length of 28.
std::uint32_t LineWriter::table(std::uint32_t base, const std::vector<LineEntry>& entries) {
    const auto start = static_cast<std::uint32_t>(out.size());
    out.u32(8 + 10 * static_cast<std::uint32_t>(entries.size())).u32(base);
    for (const LineEntry& e : entries) out.u32(e.line).u16(e.position).u32(e.delta);
    return start;
}

// Five words come before the pairs, so the first pair lies at offset 20 of the record and its name
// offset at 24.
std::uint32_t SrcinfoWriter::record(std::uint32_t lineBase, std::uint32_t namesBase,
                                    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
    const auto start = static_cast<std::uint32_t>(out.size());
    out.u32(lineBase).u32(namesBase).u32(0).u32(0).u32(0);
    for (const auto& [lineOffset, nameOffset] : pairs) out.u32(lineOffset).u32(nameOffset);
    out.u32(0xFFFFFFFFu);
    return start;
}

// A cleared flag leaves the section out, while a set flag with an empty vector still adds a
// section without bytes.
BuiltFile dwarf1Elf(ByteOrder order, const Dwarf1Parts& parts) {
    std::vector<BuiltSection> sections = {{".text", 1, 6, 0x1000, std::vector<std::uint8_t>(0x100, 0x90), 0, 0}};
    if (parts.withDebug) sections.push_back({".debug", 1, 0, 0, parts.debug, 0, 0});
    if (parts.withLine) sections.push_back({".line", 1, 0, 0, parts.line, 0, 0});
    if (parts.withSrcinfo) sections.push_back({".debug_srcinfo", 1, 0, 0, parts.srcinfo, 0, 0});
    if (parts.withSfnames) sections.push_back({".debug_sfnames", 1, 0, 0, parts.sfnames, 0, 0});
    return buildElf(order, sections, {1}, 0x1000);
}

}  // namespace qel::test::dwarf1
