// Type and data entries on hand-made sections: the records they leave in
// the database, and the damaged entries that must fail the load cleanly.
#include <gtest/gtest.h>

#include <functional>

#include "core/api/cppdb.h"
#include "core/loaders/dwarf2/dwarf2_reader.h"
#include "core/loaders/load_error.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "elf_builder.h"
#include "recording_load.h"

namespace qel::test {
namespace {

using core::loaders::ByteOrder;

// Codes start at 1 because code 0 is the null entry that ends a list of children and the table
// itself. They stay below 128, so each takes one byte in an entry, and the offsets worked out by
// hand in the tests count on that.
enum Abbrev : std::uint32_t {
    kUnit = 1, kStruct, kMember, kBase, kTypedef, kConst, kVolatile, kVariable, kEnum, kEnumerator1,
    kEnumerator2, kSubrange, kBaseData8, kTypedEnum, kArray, kInherit,
};

// forms
constexpr std::uint32_t kString = 0x08, kData1 = 0x0b, kData2 = 0x05, kData8 = 0x07, kRef4 = 0x13,
                        kBlock1 = 0x0a;

// Builds the table that every test here shares. The order of the pairs in a row is the order in
// which a test must write the values of that entry, since an entry holds only its code and bare
// values.
Bytes abbreviations() {
    Bytes a(ByteOrder::Little);
    auto entry = [&](std::uint32_t code, std::uint32_t tag, bool children,
                     std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> specs) {
        a.uleb(code).uleb(tag).u8(children ? 1 : 0);
        for (const auto& [at, form] : specs) a.uleb(at).uleb(form);
        // A pair of zeros ends the list of attributes, which has no count of its own.
        a.uleb(0).uleb(0);
    };
    entry(kUnit, 0x11, true, {{0x03, kString}});
    entry(kStruct, 0x13, true, {{0x03, kString}, {0x0b, kData1}});
    entry(kMember, 0x0d, false, {{0x03, kString}, {0x49, kRef4}, {0x38, kBlock1}});
    entry(kBase, 0x24, false, {{0x03, kString}, {0x0b, kData1}, {0x3e, kData1}});
    entry(kTypedef, 0x16, false, {{0x03, kString}, {0x49, kRef4}});
    entry(kConst, 0x26, false, {{0x49, kRef4}});
    entry(kVolatile, 0x35, false, {{0x49, kRef4}});
    entry(kVariable, 0x34, false, {{0x03, kString}, {0x47, kRef4}, {0x02, kBlock1}});
    entry(kEnum, 0x04, true, {{0x03, kString}, {0x0b, kData1}});
    entry(kEnumerator1, 0x28, false, {{0x03, kString}, {0x1c, kData1}});
    // Same tag as kEnumerator1 with a two-byte value, so that both widths go through the sign
    // handling.
    entry(kEnumerator2, 0x28, false, {{0x03, kString}, {0x1c, kData2}});
    entry(kSubrange, 0x21, false, {{0x2f, kData1}});
    entry(kBaseData8, 0x24, false, {{0x03, kString}, {0x0b, kData8}});
    entry(kTypedEnum, 0x04, true, {{0x03, kString}, {0x0b, kData1}, {0x49, kRef4}});
    entry(kArray, 0x01, true, {{0x49, kRef4}});
    entry(kInherit, 0x1c, false, {{0x49, kRef4}});
    return a.uleb(0);
}

// One unit (header at offset 0) whose entries the test writes; at() is the
// id of the entry written next.
struct Unit {
    Bytes info{ByteOrder::Little};
    // The header takes 11 bytes (length, version, table offset, address size) and the unit's own
    // entry 5, so the first entry a test writes has id 16. The unit has children, and load() ends
    // their list.
    Unit() { info.u32(0).u16(2).u32(0).u8(4).uleb(kUnit).str("t.c"); }
    std::uint32_t at() const { return static_cast<std::uint32_t>(info.size()); }
};

// Sets up the line, symbol and debug tables for each test and clears them in the reverse order.
// The ASSERTs keep a test body from running on tables that did not start.
class Dwarf2RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(core::SRCLINE_Init(), 1);
        ASSERT_EQ(core::SYMTAB_Init(), 1);
        LoadDebugInfo::Init();
    }
    void TearDown() override {
        LoadDebugInfo::Clear();
        core::SYMTAB_Clear();
        core::SRCLINE_Clear();
    }
    // The load's error, or 0 when it succeeds.
    std::int32_t load(Unit& unit, std::string* text = nullptr) {
        // Ends the unit's children, so a test closes only the lists it opened itself. This alters
        // the unit, which is therefore good for one load.
        unit.info.uleb(0);
        const Bytes abbrev = abbreviations();
        core::loaders::Dwarf2Sections sections;
        sections.abbrev = abbrev.data;
        sections.info = unit.info.data;
        sections.hasAbbrev = sections.hasInfo = true;
        try {
            // A false result counts as a test failure here and still returns 0, so a case that
            // expects false has to call the reader directly.
            EXPECT_TRUE(core::loaders::Dwarf2_Load(sections, services));
            return 0;
        } catch (const core::loaders::CLoadError& e) {
            // Written only when the load throws; after a success the caller's string is unchanged.
            if (text) *text = e.text();
            return e.number();
        }
    }
    RecordingServices services;
};

TEST_F(Dwarf2RecordsTest, EnumeratorBytesTakeTheSignednessOfTheirEnumeration) {
    Unit u;
    const std::uint32_t integer = u.at();
    // Four bytes, encoding 5, which is a signed integer in DWARF; the second enumeration takes its
    // signedness from this entry.
    u.info.uleb(kBase).str("int").u8(4).u8(5);
    const std::uint32_t plainEnum = u.at();
    u.info.uleb(kEnum).str("e").u8(4);
    // 200 is 0xc8 and would read as -56 if the byte were taken as signed. With no type on the
    // enumeration it must stay 200, and 0x8000 below must stay 32768.
    u.info.uleb(kEnumerator1).str("big").u8(200);
    u.info.uleb(kEnumerator2).str("bigger").u16(0x8000);
    u.info.uleb(0);
    const std::uint32_t signedEnum = u.at();
    // The same forms under an enumeration that refers to the signed int: 0xff must become -1 and
    // 0x8000 must become -32768.
    u.info.uleb(kTypedEnum).str("s").u8(4).u32(integer);
    u.info.uleb(kEnumerator1).str("minus").u8(0xff);
    u.info.uleb(kEnumerator2).str("low").u16(0x8000);
    u.info.uleb(0);
    ASSERT_EQ(load(u), 0);

    const auto values = [](std::uint32_t id) {
        std::vector<std::int64_t> out;
        // The id must name a recorded type with a member list, since both pointers are followed
        // unchecked.
        for (const CVVariable* m : *RefDebugInfo::ID2Type(id)->GetMembers())
            out.push_back(static_cast<std::int32_t>(m->GetConstValue()));
        return out;
    };
    EXPECT_EQ(values(plainEnum), (std::vector<std::int64_t>{200, 32768}));
    EXPECT_EQ(values(signedEnum), (std::vector<std::int64_t>{-1, -32768}));
}

TEST_F(Dwarf2RecordsTest, DamagedEntriesFailTheLoad) {
    struct Case {
        const char* what;
        std::function<void(Unit&)> write;
        // The number the thrown error must carry, or a negative value when the reader must return
        // false without throwing.
        std::int32_t error;
        // Only the beginning is compared, because some texts go on with an offset.
        std::string textStart;
    };
    const Case cases[] = {
        {"typedef naming itself",
         [](Unit& u) {
             // The id is taken before the entry is written, because it is the offset of the
             // entry's first byte.
             const std::uint32_t self = u.at();
             u.info.uleb(kTypedef).str("t").u32(self);
         }, 1552, "Type chain refers back"},
        {"const and volatile naming each other",
         [](Unit& u) {
             const std::uint32_t first = u.at();
             // A const entry is one byte of code and four of reference, so the volatile entry
             // starts 5 bytes on: 16 and 21 here.
             u.info.uleb(kConst).u32(first + 5);
             u.info.uleb(kVolatile).u32(first);
         },
         1552, "Type chain refers back"},
        {"member beyond its structure",
         [](Unit& u) {
             const std::uint32_t integer = u.at();
             u.info.uleb(kBase).str("int").u8(4).u8(5);
             u.info.uleb(kStruct).str("s").u8(4);
             // The location block is two bytes, the DWARF operation 0x23 (add a constant) and its
             // operand 8. That puts the member at offset 8 of a structure 4 bytes long.
             u.info.uleb(kMember).str("m").u32(integer).u8(2).u8(0x23).u8(8);
             u.info.uleb(0);
         },
         1552, "Member offset past its structure"},
        {"classes deriving from each other",
         [](Unit& u) {
             const std::uint32_t a = u.at();
             const std::uint32_t b = a + 10;  // struct a: 4 bytes, its base: 5, the null entry: 1
             // The closing null makes b a sibling of a; without it b would be nested inside a.
             u.info.uleb(kStruct).str("a").u8(4).uleb(kInherit).u32(b).uleb(0);
             u.info.uleb(kStruct).str("b").u8(4).uleb(kInherit).u32(a).uleb(0);
         },
         1552, "Class derived from itself"},
        {"definition of itself",
         [](Unit& u) {
             const std::uint32_t self = u.at();
             u.info.uleb(kVariable).str("v").u32(self).u8(0);
         }, 1584, "[Offset: 0x"},
        {"definition of a later entry",
         [](Unit& u) {
             // Code 1, name 2, reference 4 and the length byte of an empty block 1 make 8 bytes.
             const std::uint32_t next = u.at() + 8;  // the entry after this one
             u.info.uleb(kVariable).str("v").u32(next).u8(0);
             u.info.uleb(kVariable).str("w").u32(0).u8(0);
         },
         1584, "[Offset: 0x"},
        {"eight-byte size", [](Unit& u) { u.info.uleb(kBaseData8).str("x").u32(0).u32(0); }, 1552,
         "Failed to get the DW_AT code in the offset [0x"},
        {"subrange outside an array", [](Unit& u) { u.info.uleb(kSubrange).u8(3); }, 1552,
         "Subrange outside an array"},
        {"enumerator under a structure",
         [](Unit& u) {
             u.info.uleb(kStruct).str("s").u8(4);
             u.info.uleb(kEnumerator1).str("e").u8(1);
             u.info.uleb(0);
         },
         -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table of cases, so the debug database is initialised again
        // for each one.
        LoadDebugInfo::Init();
        Unit u;
        c.write(u);
        std::string text;
        if (c.error < 0) {
            // A handler that gives up: the reader reports false.
            u.info.uleb(0);
            const Bytes abbrev = abbreviations();
            core::loaders::Dwarf2Sections sections;
            sections.abbrev = abbrev.data;
            sections.info = u.info.data;
            sections.hasAbbrev = sections.hasInfo = true;
            EXPECT_FALSE(core::loaders::Dwarf2_Load(sections, services));
            continue;
        }
        EXPECT_EQ(load(u, &text), c.error);
        // Prints the whole message on a mismatch, as the prefix alone would not show what was
        // thrown.
        EXPECT_TRUE(text.starts_with(c.textStart)) << text;
    }
}

// The array entry stands for the first dimension and each further subrange is a type of its own,
// so int [2][3][256] becomes a chain of three types that ends at int.
TEST_F(Dwarf2RecordsTest, ArrayDimensionsChainToTheElement) {
    Unit u;
    const std::uint32_t integer = u.at();
    u.info.uleb(kBase).str("int").u8(4).u8(5);
    const std::uint32_t array = u.at();
    u.info.uleb(kArray).u32(integer);
    // A subrange holds the highest index, so the count is one more: 1 gives 2 elements and 2 gives
    // 3.
    u.info.uleb(kSubrange).u8(1);
    const std::uint32_t second = u.at();
    u.info.uleb(kSubrange).u8(2);
    // Must be read as unsigned: 255 gives 256 elements, while -1 would give none.
    u.info.uleb(kSubrange).u8(0xff);
    u.info.uleb(0);
    ASSERT_EQ(load(u), 0);
    const CVType* first = RefDebugInfo::ID2Type(array);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSize(), 2u);
    ASSERT_EQ(first->GetRefType(), second);
    const CVType* middle = RefDebugInfo::ID2Type(second);
    EXPECT_EQ(middle->GetSize(), 3u);
    // The last subrange's id was not kept, so it is reached through the middle one.
    const CVType* last = RefDebugInfo::ID2Type(middle->GetRefType());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetSize(), 256u);
    EXPECT_EQ(last->GetRefType(), integer);
}

}  // namespace
}  // namespace qel::test
