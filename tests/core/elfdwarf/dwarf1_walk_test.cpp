// The DWARF 1.1 entry walk and its handlers on small hand-made sections:
// entry shapes, siblings, pending members, what fails the load and with
// which error, truncation at every byte, cancels, and what one load leaves
// for the next.
#include <functional>
#include <optional>

#include "core/loaders/dwarf1/dwarf1_state.h"
#include "core/loaders/load_text.h"
#include "dwarf1_load.h"

namespace qel::test::dwarf1 {
namespace {

// The same text serves a bad length, a bad sibling and a misplaced entry, not just an unreadable
// tag. The offset is the place in .debug where the walk stood on the entry, or where it would have
// read the next one.
std::string tagError(std::uint32_t offset) { return core::loaders::loadText("Failed to get the TAG code in the offset [0x%x].", offset); }
// The offset is mostly that of the value, two bytes behind the start of its attribute code, but a
// broken location is reported at the start of its entry.
std::string atError(std::uint32_t offset) { return core::loaders::loadText("Failed to get the AT code in the offset [0x%x].", offset); }
// Expected when a load ends with members still waiting for a class that was never read. It names
// no offset, because the failure belongs to no single entry.
const std::string kBackward = "The backward referenced members information\nhas not been registered to the data base.";

// A test that loads more than once calls reset() between its loads, so that the database and the
// service counters start afresh and one case cannot pass on the results of another.
class Dwarf1WalkTest : public Dwarf1Test {};

// With no entries to walk, what is found here can come only from the set-up that precedes the walk
// and the closing step that follows it.
TEST_F(Dwarf1WalkTest, EmptySectionRegistersTheFundamentalTypesAndClosesOnce) {
    const LoadOutcome out = loadDebug(ByteOrder::Little, {});
    ASSERT_TRUE(out.ok) << out.text;
    // Fundamental types are looked up by their DWARF code as the id. Entries use their section
    // offset as the id in the same number space, which is why entries at very low offsets collide
    // with these in the failure cases below.
    const std::pair<std::uint32_t, const char*> rows[] = {
        {0x01, "char"}, {0x09, "unsigned int"}, {0x0d, ""}, {0x10, "long double"}, {0x14, "void"},
        {0x15, "bool"}, {0x20, "long long"}, {0x21, "unsigned long long"}, {0x17, "label"}};
    for (const auto& [id, name] : rows) {
        const CVType* t = RefDebugInfo::ID2Type(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_STREQ(t->GetName(), name);
    }
    EXPECT_EQ(RefDebugInfo::ID2Type(0x13), nullptr);
    EXPECT_EQ(RefDebugInfo::ID2Type(0x0d)->GetKind(), TypeKind::kPointer);
    EXPECT_FALSE(RefDebugInfo::ID2Type(0x03)->IsSigned());
    // There is no unit, so the single closing call finds no open scope. In a section with a unit
    // this count stays 0.
    EXPECT_EQ(database.endsWithoutScope, 1u);
    EXPECT_EQ(services.progressTexts, (std::vector<std::string>{"Reading the contents of the sections...",
                                                                 "Loading information of the sections...",
                                                                 "Loading the information for C/C++.",
                                                                 "Reading the data for downloading..."}));
}

TEST_F(Dwarf1WalkTest, EntriesWithoutChildrenEndWhereTheirSiblingSays) {
    std::uint32_t after = 0, inner = 0;
    const auto debug = unitWith(ByteOrder::Big, [&](DebugWriter& w) {
        // parent() ends an entry that has children, leaf() ends one that has none, and close()
        // writes the four-byte null entry that ends the list of children.
        w.begin(tag::global_subroutine);
        w.string(at::name, "f").addr(at::low_pc, 0x1000).addr(at::high_pc, 0x1040);
        w.parent();
        // A block without children: its scope ends before the next entry.
        w.begin(tag::lexical_block);
        w.addr(at::low_pc, 0x1004).addr(at::high_pc, 0x1008);
        w.leaf();
        after = w.begin(tag::local_variable);
        w.string(at::name, "after").block2(at::location, Location(ByteOrder::Big).reg(1));
        w.leaf();
        w.close();
        // The tag and the attribute are bare numbers without a named constant. The form in the
        // attribute code still gives the size of the value, so the walk can step over it and must
        // go on into the children.
        w.begin(0x4080);
        w.data4(0x8200, 7);
        w.parent();
        inner = w.begin(tag::global_variable, false);  // no AT_sibling: it ends at its end
        w.string(at::name, "inner").block2(at::location, Location(ByteOrder::Big).addr(0x2000));
        w.leaf();
        w.close();
    });
    ASSERT_TRUE(loadDebug(ByteOrder::Big, debug).ok);
    // Only the lexical block counts as a sub-scope; the entry with the bare tag number adds none,
    // although it has children.
    ASSERT_EQ(database.subScopes.size(), 1u);
    EXPECT_EQ(database.subScopes[0].depth, 2u);  // inside the unit and the function
    // "after" belongs to the function's scope, not to the closed block's.
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x1010));
    // 0x1010 is inside the function (0x1000 to 0x1040) but behind the block (0x1004 to 0x1008), so
    // the lookup starts in the function's scope. Had the block stayed open, "after" would have
    // been registered in it and not be found from here.
    EXPECT_EQ(RefDebugInfo::Name2Vari("after", kScopeLocal), RefDebugInfo::ID2Vari(after));
    EXPECT_EQ(RefDebugInfo::Name2Vari("inner"), RefDebugInfo::ID2Vari(inner));
    // Together the two counts show that opens and closes balance: nothing is left open, and
    // nothing was closed twice.
    EXPECT_EQ(database.open, 0u);
    EXPECT_EQ(database.endsWithoutScope, 0u);
}

TEST_F(Dwarf1WalkTest, UnitRangesAndNames) {
    struct Case {
        std::optional<std::uint32_t> low, high;
        // Both ends are inclusive, while AT_high_pc is the first address behind the unit: {0,
        // 0x100} gives 0 to 0xff. An empty range is stored as first 1, last 0, so that no address
        // can match it.
        std::uint32_t first, last;
    };
    // The limits around zero matter because last is high - 1. For {0, 0} that would wrap to
    // 0xffffffff and cover the whole address space. A high below low must give the empty range
    // too, not a reversed one.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1, 0},
        {0, 0, 1, 0},  // no range, not every address
        {0, 0x100, 0, 0xff},
        {0x200, 0x100, 1, 0},
        {1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        DebugWriter w(ByteOrder::Big);
        w.begin(tag::compile_unit);
        // A name in another form is passed over: the unit has no name.
        w.code(at::name | form::block2).out.u16(1).u8('x');
        // A missing attribute is left out altogether rather than written as 0, so absent and zero
        // are tested as separate inputs.
        if (c.low) w.addr(at::low_pc, *c.low);
        if (c.high) w.addr(at::high_pc, *c.high);
        w.parent();
        w.close();
        reset();
        ASSERT_TRUE(loadDebug(ByteOrder::Big, w.out.data).ok);
        ASSERT_EQ(database.files.size(), 1u);
        EXPECT_EQ(database.files[0].name, "");
        EXPECT_EQ(database.files[0].low, c.first) << c.first;
        EXPECT_EQ(database.files[0].last, c.last) << c.last;
    }
    // A long name is kept whole.
    const std::string longName = "//c/" + std::string(400, 'd') + "/main.c";
    DebugWriter w(ByteOrder::Little);
    w.begin(tag::compile_unit);
    w.string(at::name, longName);
    w.leaf();
    reset();
    ASSERT_TRUE(loadDebug(ByteOrder::Little, w.out.data).ok);
    // The leading "//c/" becomes the drive "c:\" and the other slashes become backslashes. With
    // 400 characters in the middle, a name cut to a short fixed buffer would show up here.
    EXPECT_EQ(database.files.at(0).name, "c:\\" + std::string(400, 'd') + "\\main.c");
}

// The expected error and text come out of the same call that builds the section, because the
// offsets in the text are known only while the entries are being written.
struct FailureCase {
    const char* name;
    // The section, the error and the text it must give.
    std::function<std::vector<std::uint8_t>(ByteOrder, std::int32_t&, std::string&)> make;
};

// Writes plain 32-bit words with no tag or sibling added, so a case can set an entry length that
// does not fit the bytes behind it.
std::vector<std::uint8_t> raw(ByteOrder order, std::initializer_list<std::uint32_t> words) {
    Bytes b(order);
    for (std::uint32_t w : words) b.u32(w);
    return b.data;
}

// Offsets are taken from here() during writing, so they stay right whatever unitWith puts in front
// of the entries. All cases expect 1552 except the two in which a new type lands on the id of a
// fundamental type; those expect 1585.
const FailureCase kFailures[] = {
    {"LengthWordCut",
     [](ByteOrder, std::int32_t& e, std::string& t) {
         e = 1552, t = tagError(0);
         // Two bytes cannot hold the four-byte length. Both are zero, so the byte order makes no
         // difference and is not used.
         return std::vector<std::uint8_t>{0, 0};
     }},
    {"EntryEndPastTheSection",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         e = 1552, t = tagError(0);
         // The length claims 0x100 bytes, but the section has only 8.
         auto b = raw(o, {0x100, 0});
         return b;
     }},
    {"LengthFiveAtTheEnd",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         e = 1552, t = tagError(4);
         // A length of 4 is a null entry holding nothing but its length word, so the walk moves on
         // to offset 4. There an entry of 5 bytes is claimed with 4 left, and the error names
         // offset 4, not 0.
         return raw(o, {4, 5});
     }},
    {"PaddingPastTheSection",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         e = 1552, t = tagError(0);
         Bytes b(o);
         // The length is 12 and only 8 bytes follow from offset 0. Padding is skipped by its
         // length, so that length needs the same check as the length of a real entry.
         b.u32(12).u16(0).u16(0);
         return b.data;
     }},
    {"StringRunsIntoTheNextEntry",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t at = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::global_variable);
             at = w.here() + 2;
             // The string has no NUL, so reading on would take bytes of the next entry. A string
             // must end within its own entry, even when the section still has bytes to read.
             w.code(at::name | form::string).out.u8('x');
             w.leaf();
             w.begin(tag::label);
             w.string(at::name, "y");
             w.leaf();
         });
         e = 1552, t = atError(at);
         return d;
     }},
    {"FormWithoutReading",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t at = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::label);
             w.code(at::name | 9);
             // Nothing tells how long a value of this form is, so the attributes behind it cannot
             // be located. The load fails at the place where the value would start.
             at = w.here();
             w.out.u32(0);
             w.leaf();
         });
         e = 1552, t = atError(at);
         return d;
     }},
    {"SiblingInsideItsEntry",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t entry = 0;
         DebugWriter w(o);
         entry = w.begin(tag::label);
         w.leaf();
         // A sibling inside the entry itself would send the walk back into bytes it has already
         // read.
         w.patchSibling(entry, entry + 2);
         e = 1552, t = tagError(entry);
         return w.out.data;
     }},
    {"SiblingPastTheSection",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         const std::uint32_t entry = w.begin(tag::label);
         w.leaf();
         // One byte behind the section is the smallest overshoot, so this catches a limit check
         // that is off by one.
         w.patchSibling(entry, w.here() + 1);
         e = 1552, t = tagError(entry);
         return w.out.data;
     }},
    {"ChildSiblingPastItsParents",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t child = 0;
         DebugWriter w(o);
         // The unit is built first and copied in at offset 0, so the child's offset stays valid
         // when a second top-level entry is added behind it.
         w.out.data = unitWith(o, [&](DebugWriter& u) {
             child = u.begin(tag::label);
             u.leaf();
         });
         w.begin(tag::label);
         w.leaf();
         // The child claims children up to the end of the unit's sibling.
         w.out.put32(child + 8, w.here());
         e = 1552, t = tagError(child);
         return w.out.data;
     }},
    {"NullEntryPassesAnOpenSibling",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         const std::uint32_t unit = w.begin(tag::compile_unit);
         w.string(at::name, "a.c");
         w.parent();
         w.close();
         // close() has just written the null entry, so it takes up the last four bytes.
         const std::uint32_t nullAt = w.here() - 4;
         // The unit now ends in the middle of its null entry. After that entry the walk stands at
         // nullAt + 4, past the open end at nullAt + 2. A check for equality alone would miss this
         // and never close the unit.
         w.patchSibling(unit, nullAt + 2);
         w.begin(tag::label);
         w.leaf();
         e = 1552, t = tagError(nullAt + 4);
         return w.out.data;
     }},
    {"ModifiedTypeInAnotherForm",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t at = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::global_variable);
             w.data2(at::mod_fund_type, 1);
             // The value takes two bytes, so stepping back by two gives its start, just behind the
             // attribute code.
             at = w.here() - 2;
             w.leaf();
         });
         e = 1552, t = atError(at);
         return d;
     }},
    {"ModifierBlockShorterThanItsBase",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t at = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::global_variable);
             // The block's contents start four bytes on: two for the attribute code and two for
             // the block length. The block must end with a four-byte reference to the base type,
             // and three bytes cannot hold one.
             at = w.here() + 4;
             w.block2(at::mod_u_d_type, {1, 0, 0});
             w.leaf();
         });
         e = 1552, t = atError(at);
         return d;
     }},
    {"SubscriptsWithoutElementType",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t end = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::array_type);
             w.block2(at::subscr_data, Subscripts(o).ftcc(ft::int_, 0, 3));
             // The subscript itself is complete, but the block ends without an element type. The
             // error names the end of the block, where that type was expected.
             end = w.here();
             w.data4(at::byte_size, 16);
             w.leaf();
         });
         e = 1552, t = atError(end);
         return d;
     }},
    {"UnknownSubscriptFormat",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t at = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::array_type);
             // Two bytes of code, two of block length and one format byte: the error names the
             // position just behind the format that was not recognised.
             at = w.here() + 5;
             w.block2(at::subscr_data, Subscripts(o).format(9).etFund(ft::int_));
             w.leaf();
         });
         e = 1552, t = atError(at);
         return d;
     }},
    {"ElementTypeOfTheWrongAttribute",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t at = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::array_type);
             // The first 4 skips the attribute code and the block length; the 3 skips the format
             // byte and the two-byte code of the element type. The code is read before it is
             // refused, so the offset lies behind it.
             at = w.here() + 4 + 3;
             w.block2(at::subscr_data, Subscripts(o).etCode(at::name | form::string).raw({'a', 0}));
             w.leaf();
         });
         e = 1552, t = atError(at);
         return d;
     }},
    {"SubscriptDataNotABlock",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t at = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::array_type);
             w.data2(at::subscr_data, 0);
             at = w.here() - 2;
             w.leaf();
         });
         e = 1552, t = atError(at);
         return d;
     }},
    {"LocationAtomCut",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t entry = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             entry = w.begin(tag::global_variable);
             // The block ends before the atom's operand is complete. The location is evaluated for
             // the entry as a whole, so the offset reported is that of the entry.
             w.block2(at::location, {3, 0, 0x10});
             w.leaf();
         });
         e = 1552, t = atError(entry);
         return d;
     }},
    {"TypeEntryOverAFundamentalType",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         w.begin(tag::typedef_);
         w.string(at::name, "T").data2(at::fund_type, ft::int_);
         w.leaf();
         // The typedef is the first entry of the section, so its offset, and with it its id, is 0.
         // There is no unit in front to push it beyond the ids of the fundamental types.
         e = 1585, t = "Type 'T' in the offset[0x0].";
         return w.out.data;
     }},
    {"ModifierOverAFundamentalType",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         w.begin(tag::global_variable);
         w.block2(at::mod_fund_type, modFund(o, {mod::pointer_to}, ft::int_));
         w.leaf();
         // A modifier gets its id from its place in the block. The entry header with its sibling
         // takes 12 bytes, the attribute code and the block length 4 more, so the id is 0x10,
         // already held by "long double".
         e = 1585, t = "Type 'modifier' in the offset[0x10].";
         return w.out.data;
     }},
    {"ParameterOutsideEveryEntry",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         w.begin(tag::formal_parameter);
         w.leaf();
         // At offset 0 nothing encloses the entry. Members, inheritance and locals with a location
         // need a parent as well and fail with the same text in the cases below.
         e = 1552, t = "Failed to get the parent entry in the offset[0x0].";
         return w.out.data;
     }},
    {"MemberOutsideEveryEntry",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         w.begin(tag::member);
         w.block2(at::location, Location(o).constant(0).add());
         w.leaf();
         e = 1552, t = "Failed to get the parent entry in the offset[0x0].";
         return w.out.data;
     }},
    {"InheritanceOutsideEveryEntry",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         w.begin(tag::inheritance);
         w.leaf();
         e = 1552, t = "Failed to get the parent entry in the offset[0x0].";
         return w.out.data;
     }},
    {"LocatedLocalOutsideEveryEntry",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         w.begin(tag::local_variable);
         w.block2(at::location, Location(o).reg(1));
         w.leaf();
         e = 1552, t = "Failed to get the parent entry in the offset[0x0].";
         return w.out.data;
     }},
    {"ParameterOfNoFunction",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t end = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::formal_parameter);
             w.string(at::name, "p");
             w.leaf();
             // The unit is a parent, so the entry passes the parent check and fails only for want
             // of a function. Errors about a referenced function or parameter name the end of the
             // entry, as its attributes have all been read by then.
             end = w.here();
         });
         e = 1552, t = core::loaders::loadText("Failed to get the referenced function information in the offset[0x%x].", end);
         return d;
     }},
    {"ParameterOfAnUnknownOrigin",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t end = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::global_subroutine);
             w.string(at::name, "f");
             w.parent();
             w.begin(tag::formal_parameter);
             w.ref(at::abstract_origin, 0x30);
             w.leaf();
             end = w.here();
             w.close();
         });
         e = 1552, t = core::loaders::loadText("Failed to get the referenced parameter information in the offset[0x%x].", end);
         return d;
     }},
    {"InlinedInstanceWithoutOrigin",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t end = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::inlined_subroutine);
             w.addr(at::low_pc, 0x1000);
             w.leaf();
             end = w.here();
         });
         e = 1552, t = core::loaders::loadText("Failed to get the referenced function information in the offset[0x%x].", end);
         return d;
     }},
    {"InstanceBeforeItsOrigin",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t end = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::subroutine);
             w.ref(at::abstract_origin, w.here() + 64);
             w.leaf();
             // The end of the instance is also the start of "later". The failure comes before that
             // entry is read: unlike members, instances are not kept back for an origin that may
             // follow.
             end = w.here();
             w.begin(tag::global_subroutine);
             w.string(at::name, "later");
             w.leaf();
         });
         e = 1552, t = core::loaders::loadText("Failed to get the referenced function information in the offset[0x%x].", end);
         return d;
     }},
    {"EnumeratorNameRunsPastItsList",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t name = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::enumeration_type);
             auto list = elementList(o, {{0, "RED"}});
             list.pop_back();  // the name's NUL is the next attribute's
             // Two bytes of attribute code, four of block length and four for the enumerator's
             // value come before its name. A NUL can still be found in the bytes behind the block,
             // so the limit has to be the list's own end.
             name = w.here() + 2 + 4 + 4;
             w.block4(at::element_list, list).string(at::name, "");
             w.leaf();
         });
         e = 1552, t = atError(name);
         return d;
     }},
    {"TypedefOfItselfThroughAPointer",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t typedefAt = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             typedefAt = w.begin(tag::typedef_);
             // The typedef takes 22 bytes: 12 of header and sibling, 4 for the name "T" with its
             // code, and 6 for this reference. The pointer therefore starts at typedefAt + 22, and
             // the two types refer to each other; following the chain without a check would not
             // end.
             w.string(at::name, "T").ref(at::user_def_type, typedefAt + 22);  // the pointer below
             w.leaf();
             w.begin(tag::pointer_type);
             w.ref(at::user_def_type, typedefAt);
             w.leaf();
         });
         e = 1552, t = core::loaders::loadText("Type chain refers back to itself in the offset[0x%x].", typedefAt);
         return d;
     }},
    {"ClassDerivedFromItself",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         std::uint32_t classAt = 0;
         auto d = unitWith(o, [&](DebugWriter& w) {
             classAt = w.begin(tag::class_type);
             w.string(at::name, "C");
             w.parent();
             w.begin(tag::inheritance);
             // The base is the class that is still open. Accepting it would make a walk over the
             // base classes endless.
             w.ref(at::user_def_type, classAt);
             w.leaf();
             w.close();
         });
         e = 1552, t = core::loaders::loadText("Class derived from itself in the offset[0x%x].", classAt);
         return d;
     }},
    {"MemberFunctionOfAClassInTheNextUnit",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         w.begin(tag::compile_unit);
         w.string(at::name, "first.c").data4(at::language, 1).string(at::producer, "tests");
         w.parent();
         w.begin(tag::global_subroutine);
         w.string(at::name, "m").ref(at::member, 0x200);
         w.leaf();
         w.close();
         w.begin(tag::compile_unit);
         w.string(at::name, "second.c");
         w.parent();
         w.close();
         // A second unit follows, but it has no entries, so nothing ever supplies the class that
         // "m" waits for.
         e = 1552, t = kBackward;
         return w.out.data;
     }},
    {"CompileUnitInsideAUnit",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         DebugWriter w(o);
         w.begin(tag::compile_unit);
         w.string(at::name, "outer.c");
         w.parent();
         const std::uint32_t inner = w.begin(tag::compile_unit);
         w.string(at::name, "inner.c");
         w.leaf();
         w.close();
         e = 1552, t = tagError(inner);
         return w.out.data;
     }},
    {"MemberOfAClassThatNeverComes",
     [](ByteOrder o, std::int32_t& e, std::string& t) {
         auto d = unitWith(o, [&](DebugWriter& w) {
             w.begin(tag::member);
             // A member cannot be placed without its class, so it is kept back and fails the load
             // in the end. A global variable with the same kind of reference loads, as the static
             // member test shows.
             w.string(at::name, "m").ref(at::member, 0x300).block2(at::location, Location(o).constant(0).add());
             w.leaf();
         });
         e = 1552, t = kBackward;
         return d;
     }},
};

TEST_F(Dwarf1WalkTest, BrokenSectionsFailWithTheirErrorAndOffset) {
    for (const FailureCase& c : kFailures) {
        for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            std::int32_t error = 0;
            std::string text;
            // The section is made anew for each byte order, and error and text are filled in by
            // this call, so it has to come before the comparisons.
            const auto debug = c.make(order, error, text);
            reset();
            const LoadOutcome out = loadDebug(order, debug);
            EXPECT_FALSE(out.ok) << c.name;
            EXPECT_EQ(out.error, error) << c.name;
            EXPECT_EQ(out.text, text) << c.name;
            // Whatever was kept back goes with the load.
            EXPECT_TRUE(core::loaders::dwarf1State().pending.memberVariables.empty()) << c.name;
            EXPECT_TRUE(core::loaders::dwarf1State().pending.memberFunctions.empty()) << c.name;
        }
    }
}

TEST_F(Dwarf1WalkTest, StaticMemberOfAClassThatNeverComesKeepsItsPlainName) {
    std::uint32_t id = 0;
    const auto debug = unitWith(ByteOrder::Little, [&](DebugWriter& w) {
        id = w.begin(tag::global_variable);
        w.string(at::name, "count").ref(at::member, 0x300).block2(at::location, Location(ByteOrder::Little).addr(0x2000));
        w.leaf();
    });
    ASSERT_TRUE(loadDebug(ByteOrder::Little, debug).ok);
    // The variable has an address of its own and is usable without the class, so the load succeeds
    // and the name is registered with no class in front of it.
    EXPECT_EQ(RefDebugInfo::Name2Vari("count"), RefDebugInfo::ID2Vari(id));
}

TEST_F(Dwarf1WalkTest, EveryCutOfTheProgramFailsCleanlyOrLoads) {
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const Dwarf1Parts whole = dwarf1Program(order);
        // Pointers to members let one loop cut each section in turn. A null name marks .debug,
        // whose errors give an offset; the other sections' errors consist of the section name
        // alone.
        const std::pair<std::vector<std::uint8_t> Dwarf1Parts::*, const char*> sections[] = {
            {&Dwarf1Parts::debug, nullptr}, {&Dwarf1Parts::line, ".line"},
            {&Dwarf1Parts::srcinfo, ".debug_srcinfo"}, {&Dwarf1Parts::sfnames, ".debug_sfnames"}};
        for (const auto& [member, name] : sections) {
            for (std::size_t n = 0; n < (whole.*member).size(); ++n) {
                // Each cut starts from a fresh copy, so just one section is short at a time and
                // the error can be put down to it.
                Dwarf1Parts parts = whole;
                (parts.*member).resize(n);
                reset();
                const LoadOutcome out = load(order, parts);
                // Some cuts leave a section that is still well formed, an empty .debug for one, so
                // success is allowed. What matters is that any failure is the expected one.
                if (out.ok) continue;
                ASSERT_EQ(out.error, 1552) << n << ' ' << out.text;
                if (name) {
                    EXPECT_EQ(out.text, name) << n;
                } else {
                    // The offset named lies inside what is left.
                    const auto at = out.text.find("[0x");
                    ASSERT_NE(at, std::string::npos) << out.text;
                    // Skipping the three characters of "[0x" leaves the hex digits, and stoul
                    // stops at the bracket. The offset may equal n, since an entry or value can be
                    // missing right at the end of what is left.
                    EXPECT_LE(std::stoul(out.text.substr(at + 3), nullptr, 16), n) << out.text;
                }
            }
        }
    }
}

TEST_F(Dwarf1WalkTest, CancelDuringEntriesOrLinesFailsWith1553) {
    const Dwarf1Parts parts = dwarf1Program(ByteOrder::Big);
    ASSERT_TRUE(load(ByteOrder::Big, parts).ok);
    // The number of updates in a full load is needed to count back from the end, so one load has
    // to run to completion first.
    const std::uint64_t updates = services.updates;
    // The ELF reader's section step, one update per entry, one per unit's
    // lines and one when they are done, then the image.
    for (const std::uint64_t at : {std::uint64_t{5}, updates - 2}) {
        reset();
        services.cancelAtUpdate = at;
        const LoadOutcome out = load(ByteOrder::Big, parts);
        EXPECT_EQ(out.error, 1553) << at;
        EXPECT_EQ(out.text, "") << at;
        // The count stops at the cancelled update: the load must not go on working or reporting
        // after a cancel.
        EXPECT_EQ(services.updates, at);
        EXPECT_TRUE(core::loaders::dwarf1State().pending.memberFunctions.empty());
    }
    // The second pass was the last to run, so this text proves that its cancel really struck
    // during the line information and not among the entries.
    EXPECT_EQ(services.progressTexts.back(), "Loading the Source Line information.");
}

TEST_F(Dwarf1WalkTest, AFailedLoadLeavesNothingForTheNext) {
    const Dwarf1Parts good = dwarf1Program(ByteOrder::Little);
    ASSERT_TRUE(load(ByteOrder::Little, good).ok);
    // The result of a load that nothing failed before it is the reference for the comparison
    // below. Both dumps are taken with the same size, so they cover the same span.
    const std::string alone = dumpDatabase(static_cast<std::uint32_t>(good.debug.size()));

    // Fails at the end of its unit with a member function still pending.
    reset();
    Dwarf1Parts broken = good;
    // Both entries refer to a class at 0x300 that is not there, so a function and a member are
    // waiting when the unit ends. If either survived the failure, the next load could attach it to
    // whatever it finds at that offset.
    broken.debug = unitWith(ByteOrder::Little, [](DebugWriter& w) {
        w.begin(tag::global_subroutine);
        w.string(at::name, "m").ref(at::member, 0x300);
        w.leaf();
        w.begin(tag::member);
        w.string(at::name, "n").ref(at::member, 0x300).block2(at::location, Location(ByteOrder::Little).addr(0));
        w.leaf();
    });
    ASSERT_EQ(load(ByteOrder::Little, broken).error, 1552);
    reset();
    ASSERT_TRUE(load(ByteOrder::Little, good).ok);
    EXPECT_EQ(dumpDatabase(static_cast<std::uint32_t>(good.debug.size())), alone);

    // A load without .debug reads no lines of the previous load's units.
    reset();
    Dwarf1Parts linesOnly = good;
    linesOnly.withDebug = false;
    ASSERT_TRUE(load(ByteOrder::Little, linesOnly).ok);
    // The line section is still present, but without .debug no unit points into it. A line found
    // at 0x1000 would have to come from units remembered from the load before.
    EXPECT_EQ(lineAt(0x1000), std::nullopt);
}

}  // namespace
}  // namespace qel::test::dwarf1
