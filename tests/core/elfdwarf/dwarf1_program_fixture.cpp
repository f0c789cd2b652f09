// The DWARF 1.1 program every handler of the reader sees (dwarf1_builder.h).
#include "dwarf1_builder.h"

namespace qel::test::dwarf1 {

namespace {

// Builds the section bytes of a two-unit DWARF 1.1 program for the tests to load. The source names
// come first, then the line tables, then the srcinfo records, because each later section stores
// offsets into an earlier one; LineParts carries the table and record offsets on to the entries.
// The entries are written twice, since some refer to others that follow them. The offset of an
// entry, or of a byte inside an attribute, serves as the id the tests look up, so changing the
// entries moves the ids but needs no edited numbers.
struct LineParts {
    std::uint32_t line1, line2, srcinfo1, srcinfo2;
};

// Writes the entries with `refs` as the targets of forward references and
// the offsets reached in `got`; the offsets do not depend on the values, so
// a second run with the first run's offsets gives the finished section.
std::vector<std::uint8_t> writeEntries(ByteOrder order, const LineParts& lines, const ProgramIds& refs,
                                       ProgramIds& got) {
    // Tags, attributes and nesting must not depend on `refs`: a value that changed an entry's
    // length would shift the offsets between the two runs and leave the references wrong.
    DebugWriter w(order);
    const auto loc = [&] { return Location(order); };
    // A frame slot: the offset is added to base register 14. Offsets wrap as unsigned 32-bit
    // numbers, so local(0xFFFFFFFC) below means four bytes under the base.
    const auto local = [&](std::uint32_t offset) { return loc().basereg(14).constant(offset).add(); };
    // A member's place has no base register. The expression adds the offset to an address already
    // on the stack, that of the enclosing object, so field(4) is the object's address plus 4.
    const auto field = [&](std::uint32_t offset) { return loc().constant(offset).add(); };

    w.begin(tag::compile_unit);
    w.string(at::name, "//c/work/main.c").data4(at::stmt_list, lines.line1).addr(at::low_pc, 0x1000);
    w.addr(at::high_pc, 0x1100).data4(at::language, 1).string(at::comp_dir, "/work");
    w.string(at::producer, "builder").data4(at::src_info, lines.srcinfo1);
    w.parent();

    // A member function and a static member defined before their class.
    got.getFn = w.begin(tag::global_subroutine);
    // refs.point is still 0 in the first run, because Point is written further down. The reference
    // takes the same four bytes either way.
    w.string(at::name, "get").ref(at::member, refs.point).data2(at::fund_type, ft::int_);
    w.addr(at::low_pc, 0x1000).addr(at::high_pc, 0x1010).string(at::public_, "");
    w.parent();
    got.getThis = w.begin(tag::formal_parameter);
    w.string(at::name, "this").block2(at::mod_u_d_type, modUdt(order, {mod::pointer_to}, refs.point));
    w.block2(at::location, local(8));
    w.leaf();
    w.close();
    got.origin = w.begin(tag::global_variable);
    w.string(at::name, "origin").ref(at::member, refs.point).ref(at::user_def_type, refs.point);
    w.block2(at::location, loc().addr(0x2000));
    w.leaf();

    got.point = w.begin(tag::class_type);
    w.string(at::name, "Point").data4(at::byte_size, 8);
    w.parent();
    got.pointX = w.begin(tag::member);
    w.string(at::name, "x").data2(at::fund_type, ft::int_).block2(at::location, field(0)).string(at::public_, "");
    w.leaf();
    got.pointFlags = w.begin(tag::member);
    w.string(at::name, "flags").data2(at::fund_type, ft::unsigned_int).data2(at::bit_offset, 3);
    w.data4(at::bit_size, 5).data4(at::byte_size, 4).block2(at::location, field(4));
    w.leaf();
    // The static member's declaration inside the class has no location; the definition above holds
    // the address 0x2000. The tests expect Point's member list without it.
    w.begin(tag::member);
    w.string(at::name, "origin").ref(at::user_def_type, refs.point);
    w.leaf();
    got.color = w.begin(tag::enumeration_type);
    w.string(at::name, "Color").data4(at::byte_size, 4);
    w.block4(at::element_list, elementList(order, {{0, "RED"}, {1, "GREEN"}}));
    w.leaf();
    w.close();

    got.base = w.begin(tag::structure_type);
    w.string(at::name, "Base").data4(at::byte_size, 4);
    w.parent();
    w.begin(tag::member);
    w.string(at::name, "b").data2(at::fund_type, ft::int_).block2(at::location, field(0));
    w.leaf();
    w.close();

    got.derived = w.begin(tag::class_type);
    w.string(at::name, "Derived").data4(at::byte_size, 8);
    w.parent();
    w.begin(tag::inheritance);
    w.ref(at::user_def_type, refs.base).string(at::public_, "").string(at::virtual_, "");
    w.block2(at::location, field(0));
    w.leaf();
    w.begin(tag::member);
    w.string(at::name, "d").data2(at::fund_type, ft::int_).block2(at::location, field(4));
    w.leaf();
    w.close();

    w.begin(tag::union_type);
    w.string(at::name, "U").data4(at::byte_size, 4);
    w.parent();
    w.begin(tag::member);
    w.string(at::name, "i").data2(at::fund_type, ft::int_).block2(at::location, field(0));
    w.leaf();
    w.close();

    got.grid = w.begin(tag::array_type);
    w.string(at::name, "grid").data2(at::ordering, 0);
    // The second dimension's id: just past its format byte, after the
    // block's code, its length and the first 11-byte item.
    got.gridDim2 = w.here() + 2 + 2 + 11 + 1;
    // Each ftcc item takes 11 bytes: one for the format, two for the index type and four for each
    // bound. That is the 11 in the sum above. The bounds 0..1 and 0..2 make a 2 by 3 array, and
    // the stride below is in bits, so 32 means 4 bytes.
    w.block2(at::subscr_data, Subscripts(order).ftcc(ft::int_, 0, 1).ftcc(ft::int_, 0, 2).etFund(ft::int_));
    w.data4(at::stride_size, 32);
    w.leaf();

    got.charPtr = w.begin(tag::pointer_type);
    // A modifier's id is the offset of its own byte. Two bytes of attribute code and two of block
    // length come before the first modifier, hence the 4; argvInner below adds 1 more to reach the
    // second modifier.
    got.constChar = w.here() + 4;
    w.block2(at::mod_fund_type, modFund(order, {mod::const_}, ft::char_));
    w.leaf();
    got.pcstr = w.begin(tag::typedef_);
    w.string(at::name, "PCSTR").ref(at::user_def_type, refs.charPtr);
    w.leaf();
    got.pm = w.begin(tag::ptr_to_member_type);
    w.string(at::name, "pm").data2(at::fund_type, ft::int_).ref(at::containing_type, refs.point);
    w.leaf();
    w.begin(tag::string_type);
    w.data4(at::byte_size, 16).block2(0x0190, loc().addr(0x2010));
    w.leaf();

    // Neither parameter entry has a name or a location: they describe the signature, and the tests
    // check that no variable records come from them.
    got.fnType = w.begin(tag::subroutine_type);
    w.string(at::name, "fn_t").data2(at::fund_type, ft::int_).string(at::prototyped, "");
    w.parent();
    w.begin(tag::formal_parameter);
    w.data2(at::fund_type, ft::int_);
    w.leaf();
    w.begin(tag::unspecified_parameters);
    w.leaf();
    w.close();

    // The abstract inline function has no addresses. The inlined_subroutine inside main refers
    // back to it and to its parameter v, and supplies the range and the register.
    got.sq = w.begin(tag::global_subroutine);
    w.string(at::name, "sq").data2(at::fund_type, ft::int_).string(at::inline_, "");
    w.parent();
    got.sqV = w.begin(tag::formal_parameter);
    w.string(at::name, "v").data2(at::fund_type, ft::int_);
    w.leaf();
    w.close();

    got.mainFn = w.begin(tag::global_subroutine);
    w.string(at::name, "main").data2(at::fund_type, ft::int_).addr(at::low_pc, 0x1020).addr(at::high_pc, 0x1080);
    w.parent();
    got.argc = w.begin(tag::formal_parameter);
    w.string(at::name, "argc").data2(at::fund_type, ft::int_).block2(at::location, local(8));
    w.leaf();
    got.argv = w.begin(tag::formal_parameter);
    w.string(at::name, "argv");
    got.argvInner = w.here() + 4 + 1;
    w.block2(at::mod_fund_type, modFund(order, {mod::pointer_to, mod::pointer_to}, ft::char_));
    w.block2(at::location, local(12));
    w.leaf();
    got.count = w.begin(tag::local_variable);
    w.string(at::name, "count").data2(at::fund_type, ft::int_).block2(at::location, local(0xFFFFFFFCu));
    w.leaf();
    got.block = w.begin(tag::lexical_block);
    w.addr(at::low_pc, 0x1030).addr(at::high_pc, 0x1040);
    w.parent();
    got.tmp = w.begin(tag::local_variable);
    w.string(at::name, "tmp").data2(at::fund_type, ft::int_).block2(at::location, loc().reg(3));
    w.leaf();
    w.close();
    got.inlined = w.begin(tag::inlined_subroutine);
    w.ref(at::abstract_origin, refs.sq).addr(at::low_pc, 0x1050).addr(at::high_pc, 0x1060);
    w.parent();
    got.inlinedV = w.begin(tag::formal_parameter);
    w.ref(at::abstract_origin, refs.sqV).block2(at::location, loc().reg(2));
    w.leaf();
    w.close();
    w.begin(tag::label);
    w.string(at::name, "out").addr(at::low_pc, 0x1070);
    w.leaf();
    w.begin(tag::unspecified_parameters);
    w.leaf();
    w.close();

    got.sCount = w.begin(tag::local_variable);
    w.string(at::name, "s_count").data2(at::fund_type, ft::int_).block2(at::location, loc().addr(0x2004));
    w.leaf();
    got.gExtern = w.begin(tag::global_variable);
    w.string(at::name, "g_extern").data2(at::fund_type, ft::int_);
    w.leaf();
    // An entry with a vendor tag and vendor attributes in two forms. Its child hidden_g has to be
    // found all the same, so a reader must step over the attributes by their form and still go
    // into the children.
    w.begin(tag::user);
    w.string(at::name, "vendor").data8(0x8200, 1, 2).block4(0x8210, {1, 2, 3});
    w.parent();
    got.hiddenG = w.begin(tag::global_variable);
    w.string(at::name, "hidden_g").data2(at::fund_type, ft::long_long).block2(at::location, loc().addr(0x2008));
    w.leaf();
    w.close();
    // Filler and null entries between siblings. The helper function after them shows that reading
    // resumes at the right offset.
    w.padding(12);
    w.nullEntry(4);
    w.nullEntry(5);
    got.helper = w.begin(tag::subroutine);
    w.string(at::name, "helper").addr(at::low_pc, 0x1090).addr(at::high_pc, 0x10a0);
    w.leaf();
    w.begin(tag::entry_point);
    w.string(at::name, "alt").block2(at::mod_fund_type, modFund(order, {mod::volatile_}, ft::int_));
    w.addr(at::low_pc, 0x1094);
    w.leaf();
    w.begin(tag::reference_type);
    w.ref(at::user_def_type, refs.point);
    w.leaf();
    w.close();

    // The second unit has equal low and high addresses, yet its function lies at 0x10b0. It also
    // gives its srcinfo offset through src_info_vendor where the first unit uses src_info, so both
    // attributes occur in one section.
    got.unit2 = w.begin(tag::compile_unit);
    w.string(at::name, "other.c").data4(at::stmt_list, lines.line2).addr(at::low_pc, 0).addr(at::high_pc, 0);
    w.data4(at::src_info_vendor, lines.srcinfo2);
    w.parent();
    got.otherFn = w.begin(tag::global_subroutine);
    w.string(at::name, "other_fn").data2(at::fund_type, ft::int_).addr(at::low_pc, 0x10b0).addr(at::high_pc, 0x10c0);
    w.leaf();
    w.close();
    return w.out.data;
}

}  // namespace

// Returns the four sections in the given byte order. `ids` may be null when the caller needs no
// offsets; otherwise it receives those of the finished section, and they match that section alone.
Dwarf1Parts dwarf1Program(ByteOrder order, ProgramIds* ids) {
    Dwarf1Parts parts;
    Bytes names(order);
    names.str("/work/src/");
    const auto mainC = static_cast<std::uint32_t>(names.size());
    names.str("main.c");
    const auto incH = static_cast<std::uint32_t>(names.size());
    names.str("inc.h");
    const auto otherC = static_cast<std::uint32_t>(names.size());
    names.str("other.c");
    parts.sfnames = names.data;

    LineWriter line(order);
    LineParts lines{};
    lines.line1 = line.table(0x1000, {{10, 0xFFFF, 0}, {11, 0, 0x20}, {12, 0, 0x30}, {20, 0, 0x50}, {0, 0, 0}});
    lines.line2 = line.table(0x10b0, {{5, 0, 0}, {6, 0, 4}, {0, 0, 0}});
    parts.line = line.out.data;

    // main.c at the first entry, inc.h from the third, main.c again from the
    // fourth; other.c's first name has an extension, so it has no directory.
    SrcinfoWriter srcinfo(order);
    // The first number of a pair is an offset into the line table: 8 bytes of header, then 10
    // bytes an entry, so 28 = 8 + 2 * 10 is the third entry and 38 the fourth. Name offsets count
    // from the record's first name, given as the second argument; the 0 in the record for other.c
    // is therefore other.c itself.
    lines.srcinfo1 = srcinfo.record(lines.line1, 0, {{8, mainC}, {28, incH}, {38, mainC}});
    lines.srcinfo2 = srcinfo.record(lines.line2, otherC, {{8, 0}});
    parts.srcinfo = srcinfo.out.data;

    ProgramIds first{}, second{};
    // The first run reads and fills the same object, so forward references are written as 0 while
    // the offsets are collected. Its bytes are dropped. The second run has every target from the
    // start, and its output is the one kept.
    writeEntries(order, lines, first, first);
    parts.debug = writeEntries(order, lines, first, second);
    if (ids) *ids = second;
    return parts;
}

}  // namespace qel::test::dwarf1
