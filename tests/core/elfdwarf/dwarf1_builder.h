// DWARF 1.1 sections written byte by byte in either byte order: entries
// with back-patched lengths and siblings, attributes by form, modifier
// blocks, subscript data, element lists, location atoms, line tables,
// source-information records and source names. No compiler here writes
// DWARF 1.1, so the reader's fixtures come from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf_builder.h"

namespace qel::test::dwarf1 {

using core::loaders::ByteOrder;

// Attribute names (the code without its form) and forms.
namespace at {
inline constexpr std::uint16_t sibling = 0x0010, location = 0x0020, name = 0x0030, fund_type = 0x0050,
                               mod_fund_type = 0x0060, user_def_type = 0x0070, mod_u_d_type = 0x0080,
                               ordering = 0x0090, subscr_data = 0x00a0, byte_size = 0x00b0, bit_offset = 0x00c0,
                               bit_size = 0x00d0, element_list = 0x00f0, stmt_list = 0x0100, low_pc = 0x0110,
                               high_pc = 0x0120, language = 0x0130, member = 0x0140, comp_dir = 0x01b0,
                               containing_type = 0x01d0, inline_ = 0x0200, private_ = 0x0240, producer = 0x0250,
                               protected_ = 0x0260, prototyped = 0x0270, public_ = 0x0280,
                               abstract_origin = 0x02b0, start_scope = 0x02c0, stride_size = 0x02e0,
                               virtual_ = 0x0300, sf_names = 0x8000, src_info = 0x8010, src_info_vendor = 0x8100;
}  // namespace at
namespace form {
inline constexpr std::uint16_t addr = 1, ref = 2, block2 = 3, block4 = 4, data2 = 5, data4 = 6, data8 = 7,
                               string = 8;
}  // namespace form
namespace tag {
inline constexpr std::uint16_t padding = 0x00, array_type = 0x01, class_type = 0x02, entry_point = 0x03,
                               enumeration_type = 0x04, formal_parameter = 0x05, global_subroutine = 0x06,
                               global_variable = 0x07, label = 0x0a, lexical_block = 0x0b,
                               local_variable = 0x0c, member = 0x0d, pointer_type = 0x0f,
                               reference_type = 0x10, compile_unit = 0x11, string_type = 0x12,
                               structure_type = 0x13, subroutine = 0x14, subroutine_type = 0x15,
                               typedef_ = 0x16, union_type = 0x17, unspecified_parameters = 0x18,
                               inheritance = 0x1c, inlined_subroutine = 0x1d, ptr_to_member_type = 0x1f,
                               user = 0x4080;
}  // namespace tag
namespace ft {
inline constexpr std::uint16_t char_ = 0x01, int_ = 0x07, unsigned_int = 0x09, long_long = 0x8008,
                               unsigned_long_long = 0x8208;
}  // namespace ft
namespace mod {
inline constexpr std::uint8_t pointer_to = 1, reference_to = 2, const_ = 3, volatile_ = 4;
}  // namespace mod

// The entries of a .debug section. Every entry starts with AT_sibling
// (unless asked not to), patched when the entry or its children end.
class DebugWriter {
public:
    explicit DebugWriter(ByteOrder order) : out(order), order_(order) {}

    std::uint32_t here() const { return static_cast<std::uint32_t>(out.size()); }
    std::uint32_t begin(std::uint16_t tag, bool withSibling = true);
    // Attributes by form; `code` is name | form, so any pairing can be written.
    DebugWriter& code(std::uint16_t code) { out.u16(code); return *this; }
    DebugWriter& addr(std::uint16_t name, std::uint32_t v) { out.u16(name | form::addr).u32(v); return *this; }
    DebugWriter& ref(std::uint16_t name, std::uint32_t v) { out.u16(name | form::ref).u32(v); return *this; }
    DebugWriter& data2(std::uint16_t name, std::uint32_t v) { out.u16(name | form::data2).u16(v); return *this; }
    DebugWriter& data4(std::uint16_t name, std::uint32_t v) { out.u16(name | form::data4).u32(v); return *this; }
    DebugWriter& data8(std::uint16_t name, std::uint32_t lo, std::uint32_t hi);
    DebugWriter& string(std::uint16_t name, const std::string& v) { out.u16(name | form::string).str(v); return *this; }
    DebugWriter& block2(std::uint16_t name, const std::vector<std::uint8_t>& v);
    DebugWriter& block4(std::uint16_t name, const std::vector<std::uint8_t>& v);
    // Ends the entry: no children, its sibling is its end.
    void leaf();
    // Ends the entry's attributes; its children follow until close().
    void parent();
    // Ends the innermost parent's children with a null entry.
    void close();
    // Entries that register nothing.
    void nullEntry(std::uint32_t length = 4);
    void padding(std::uint32_t length);
    // Patches the last sibling written to `to` (for lying siblings).
    void patchSibling(std::uint32_t entry, std::uint32_t to);

    Bytes out;

private:
    ByteOrder order_;
    struct Open {
        std::uint32_t start;
        std::uint32_t siblingAt;  // 0: no AT_sibling
    };
    std::vector<Open> entries_;  // begun, attributes not ended
    std::vector<Open> parents_;  // children being written
    std::vector<std::pair<std::uint32_t, std::uint32_t>> siblingAt_;  // entry -> where its sibling value lies
};

// A modifier block: the modifier bytes, outermost first, then the FT code
// or the reference.
std::vector<std::uint8_t> modFund(ByteOrder order, const std::vector<std::uint8_t>& modifiers, std::uint16_t ft);
std::vector<std::uint8_t> modUdt(ByteOrder order, const std::vector<std::uint8_t>& modifiers, std::uint32_t ref);

// A location expression, atom by atom.
class Location {
public:
    explicit Location(ByteOrder order) : out_(order) {}
    Location& reg(std::uint32_t r) { out_.u8(1).u32(r); return *this; }
    Location& basereg(std::uint32_t r) { out_.u8(2).u32(r); return *this; }
    Location& addr(std::uint32_t a) { out_.u8(3).u32(a); return *this; }
    Location& constant(std::uint32_t c) { out_.u8(4).u32(c); return *this; }
    Location& deref2() { out_.u8(5); return *this; }
    Location& deref4() { out_.u8(6); return *this; }
    Location& add() { out_.u8(7); return *this; }
    Location& atom(std::uint8_t op) { out_.u8(op); return *this; }
    const std::vector<std::uint8_t>& bytes() const { return out_.data; }
    operator const std::vector<std::uint8_t>&() const { return out_.data; }

private:
    Bytes out_;
};

// Subscript data: bounded dimensions, then the element type.
class Subscripts {
public:
    explicit Subscripts(ByteOrder order) : order_(order), out_(order) {}
    // Constant bounds with an FT or a referenced index type.
    Subscripts& ftcc(std::uint16_t ft, std::uint32_t low, std::uint32_t high);
    Subscripts& utcc(std::uint32_t ref, std::uint32_t low, std::uint32_t high);
    // The high bound as an expression.
    Subscripts& ftcx(std::uint16_t ft, std::uint32_t low, const std::vector<std::uint8_t>& high);
    // The low bound as an expression.
    Subscripts& utxc(std::uint32_t ref, const std::vector<std::uint8_t>& low, std::uint32_t high);
    Subscripts& format(std::uint8_t fmt) { out_.u8(fmt); return *this; }
    Subscripts& etFund(std::uint16_t ft) { out_.u8(8).u16(at::fund_type | form::data2).u16(ft); return *this; }
    Subscripts& etUdt(std::uint32_t ref) { out_.u8(8).u16(at::user_def_type | form::ref).u32(ref); return *this; }
    Subscripts& etModFund(const std::vector<std::uint8_t>& modifiers, std::uint16_t ft);
    Subscripts& etCode(std::uint16_t code) { out_.u8(8).u16(code); return *this; }
    Subscripts& raw(const std::vector<std::uint8_t>& b) { out_.raw(b); return *this; }
    const std::vector<std::uint8_t>& bytes() const { return out_.data; }
    operator const std::vector<std::uint8_t>&() const { return out_.data; }

private:
    void expression(const std::vector<std::uint8_t>& e) { out_.u16(static_cast<std::uint32_t>(e.size())).raw(e); }
    ByteOrder order_;
    Bytes out_;
};

// An enumeration's element list: value, then name, each.
std::vector<std::uint8_t> elementList(ByteOrder order,
                                      const std::vector<std::pair<std::uint32_t, std::string>>& elements);

struct LineEntry {
    std::uint32_t line;
    std::uint16_t position;
    std::uint32_t delta;
};

// .line: one table per call, its length counting header and entries.
class LineWriter {
public:
    explicit LineWriter(ByteOrder order) : out(order) {}
    std::uint32_t table(std::uint32_t base, const std::vector<LineEntry>& entries);
    Bytes out;
};

// .debug_srcinfo: a record per call, its pairs ended by 0xFFFFFFFF.
class SrcinfoWriter {
public:
    explicit SrcinfoWriter(ByteOrder order) : out(order) {}
    std::uint32_t record(std::uint32_t lineBase, std::uint32_t namesBase,
                         const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs);
    Bytes out;
};

struct Dwarf1Parts {
    std::vector<std::uint8_t> debug;
    std::vector<std::uint8_t> line;
    std::vector<std::uint8_t> srcinfo;
    std::vector<std::uint8_t> sfnames;
    bool withDebug = true, withLine = true, withSrcinfo = true, withSfnames = true;
};

// An ELF file with a .text section and the DWARF 1.1 sections asked for.
BuiltFile dwarf1Elf(ByteOrder order, const Dwarf1Parts& parts);

// The entries of the program below, by what they are.
struct ProgramIds {
    std::uint32_t unit2, getFn, getThis, origin, point, pointX, pointFlags, color, base, derived, grid, gridDim2,
        charPtr, constChar, pcstr, pm, fnType, sq, sqV, mainFn, argc, argv, argvInner, count, block, tmp, inlined,
        inlinedV, sCount, gExtern, hiddenG, helper, otherFn;
};

// One program that reaches every handler: two units (the second with
// AT_low_pc = AT_high_pc = 0), a member function and a static member
// defined before their class, a nested enumeration, inheritance, bit
// fields, a 2-D array, a pointer to const char, a pointer to member, a
// string type, a function type with parameters, functions with
// parameters, locals, a block, a label and an inlined instance, a
// user-range tag with children, padding, null and length-5 entries; line
// tables with an include switch. Both byte orders hold the same program.
Dwarf1Parts dwarf1Program(ByteOrder order, ProgramIds* ids = nullptr);

}  // namespace qel::test::dwarf1
