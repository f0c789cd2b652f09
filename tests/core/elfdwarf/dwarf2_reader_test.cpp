// The DWARF 2 frame on hand-made sections: value decoding, location
// expressions and the shapes of the entry walk.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/api/cppdb.h"
#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/cv_variable.h"

#include "core/loaders/dwarf2/dwarf2_line_reader.h"
#include "core/loaders/dwarf2/dwarf2_location.h"
#include "core/loaders/dwarf2/dwarf2_ranges.h"
#include "core/loaders/dwarf2/dwarf2_read_ahead.h"
#include "core/loaders/dwarf2/dwarf2_reader.h"
#include "core/loaders/dwarf2/dwarf2_state.h"
#include "core/loaders/dwarf2/dwarf2_values.h"
#include "core/loaders/load_error.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "elf_builder.h"
#include "recording_load.h"

namespace qel::test {
namespace {

using core::loaders::ByteOrder;

struct Dwarf2LocationStep {
    std::uint32_t operation;
    std::int32_t operand1, operand2;
    std::uint32_t operandCount;
    friend bool operator==(const Dwarf2LocationStep&, const Dwarf2LocationStep&) = default;
};

std::optional<std::vector<Dwarf2LocationStep>> decode(std::vector<std::uint8_t> bytes) {
    CVLocationList list;
    if (!core::loaders::Dwarf2_ReadLocation(bytes, core::loaders::ByteOrder::Little, list)) return std::nullopt;
    std::vector<Dwarf2LocationStep> steps;
    for (const CVLocation* step : list)
        steps.push_back({step->GetOp(), static_cast<std::int32_t>(step->GetOperand1()),
                         static_cast<std::int32_t>(step->GetOperand2()), step->GetOperandCount()});
    return steps;
}
using core::loaders::Dwarf2State;

TEST(Dwarf2Values, ConstantsBySignednessOfTheirReader) {
    struct Case {
        std::uint32_t form;
        std::vector<std::uint8_t> bytes;
        std::int32_t asConstant;
        std::uint32_t asUnsigned;
    };
    const Case cases[] = {
        {0x0b, {0xFF}, -1, 255},
        {0x05, {0x00, 0x80}, -32768, 32768},
        {0x06, {0xFF, 0xFF, 0xFF, 0xFF}, -1, 0xFFFFFFFF},
        {0x0f, {0x80, 0x01}, 128, 128},
    };
    for (const Case& c : cases) {
        Dwarf2State s;
        s.info = core::loaders::SectionCursor(c.bytes, ByteOrder::Little);
        std::int32_t constant = 0;
        ASSERT_TRUE(core::loaders::Dwarf2_ReadConstant(s, c.form, constant));
        EXPECT_EQ(constant, c.asConstant) << c.form;
        s.info.seek(0);
        std::uint32_t value = 0;
        ASSERT_TRUE(core::loaders::Dwarf2_ReadUnsigned(s, c.form, value));
        EXPECT_EQ(value, c.asUnsigned) << c.form;
    }
    const std::pair<std::vector<std::uint8_t>, std::int32_t> sdata[] = {
        {{0x7f}, -1}, {{0x80, 0x7f}, -128}, {{0x3f}, 63}};
    for (const auto& [bytes, expected] : sdata) {
        Dwarf2State s;
        s.info = core::loaders::SectionCursor(bytes, ByteOrder::Little);
        std::int32_t value = 0;
        ASSERT_TRUE(core::loaders::Dwarf2_ReadConstant(s, 0x0d, value));
        EXPECT_EQ(value, expected);
    }
}

TEST(Dwarf2Values, ReferencesAreUnitRelativeExceptRefAddr) {
    std::vector<std::uint8_t> section(0x1100, 0);
    section[0x1000] = 0x20;
    Dwarf2State s;
    s.info = core::loaders::SectionCursor(section, ByteOrder::Little);
    s.unitOffset = 0x1000;
    std::uint32_t id = 0;
    s.info.seek(0x1000);
    ASSERT_TRUE(core::loaders::Dwarf2_ReadReference(s, 0x13, id));
    EXPECT_EQ(id, 0x1020u);
    s.info.seek(0x1000);
    ASSERT_TRUE(core::loaders::Dwarf2_ReadReference(s, 0x10, id));
    EXPECT_EQ(id, 0x20u);
    // A form outside the class consumes nothing.
    s.info.seek(0x1000);
    EXPECT_FALSE(core::loaders::Dwarf2_ReadReference(s, 0x0b, id));
    EXPECT_EQ(s.info.offset(), 0x1000u);
}

TEST(Dwarf2Values, BlockLongerThanTheSectionFailsAtItsStart) {
    const std::vector<std::uint8_t> bytes{0x00, 0x09, 1, 2};  // block1 of 9 bytes, 2 there
    Dwarf2State s;
    s.info = core::loaders::SectionCursor(bytes, ByteOrder::Little);
    s.info.seek(1);
    std::span<const std::uint8_t> block;
    try {
        core::loaders::Dwarf2_ReadBlock(s, 0x0a, block);
        ADD_FAILURE();
    } catch (const core::loaders::CLoadError& e) {
        EXPECT_EQ(e.number(), 1552);
        EXPECT_EQ(e.text(), "Failed to get the DW_AT code in the offset [0x1].");
    }
}

TEST(Dwarf2Location, ExpressionsBecomeSteps) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::vector<Dwarf2LocationStep> steps;
    };
    const Case cases[] = {
        {{0x91, 0x7c}, {{145, -4, 0, 1}}},
        {{0x70, 0x08}, {{112, 8, 0, 1}}},
        {{0x92, 0x05, 0x7f}, {{146, 5, -1, 2}}},
        {{0x50, 0x93, 0x02}, {{80, 0, 0, 0}, {147, 2, 0, 1}}},
        {{0x03, 0x00, 0x30, 0x01, 0x00}, {{3, 0x13000, 0, 1}}},
        {{0x0b, 0x00, 0x80}, {{11, -32768, 0, 1}}},
        {{0x0e, 1, 2, 3, 4, 5, 6, 7, 8, 0xe0}, {{14, 0, 0, 0}, {0xe0, 0, 0, 0}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const auto steps = decode(c.bytes);
        ASSERT_TRUE(steps.has_value());
        EXPECT_EQ(*steps, c.steps);
    }
    // An operand cut off by the block's end is refused, not read beyond it.
    EXPECT_FALSE(decode({0x03, 0x00, 0x30}));
    EXPECT_FALSE(decode({0x91, 0x80}));
}

std::optional<std::vector<Dwarf2LocationStep>> decodeList(const std::vector<std::uint8_t>& loc, std::uint32_t offset,
                                                           std::uint32_t base) {
    CVLocationList list;
    if (!core::loaders::Dwarf2_ReadLocationList(loc, offset, base, ByteOrder::Little, list)) {
        EXPECT_TRUE(list.empty()) << "a refused list left steps behind";
        return std::nullopt;
    }
    std::vector<Dwarf2LocationStep> steps;
    for (const CVLocation* step : list)
        steps.push_back({step->GetOp(), static_cast<std::int32_t>(step->GetOperand1()),
                         static_cast<std::int32_t>(step->GetOperand2()), step->GetOperandCount()});
    return steps;
}

std::vector<std::uint8_t> le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Entries of a location list: begin, end, an expression's length and bytes.
std::vector<std::uint8_t> listOf(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A location list becomes one range step per entry, at the unit's base or
// the base an entry selects, each followed by its expression; wherever the
// list would be read past the section, or lies about its ranges, it is
// refused with no step made.
TEST(Dwarf2Values, LocationListsByRange) {
    const std::vector<std::uint8_t> twoRanges = listOf({le32(0x10), le32(0x20), {1, 0}, {0x50},  // eax
                                                        le32(0x20), le32(0x28), {2, 0}, {0x91, 0x7c},  // fbreg -4
                                                        le32(0), le32(0)});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> loc;
        std::uint32_t offset;
        std::uint32_t base;
        std::optional<std::vector<Dwarf2LocationStep>> steps;
    };
    const std::vector<Dwarf2LocationStep> twoSteps = {
        {kLocationRange, 0x10010, 0x10020, 2}, {0x50, 0, 0, 0}, {kLocationRange, 0x10020, 0x10028, 2}, {0x91, -4, 0, 1}};
    const Case cases[] = {
        {"two ranges at the unit's base", twoRanges, 0, 0x10000, twoSteps},
        {"at an offset inside the section",
         listOf({{0xAA, 0xBB}, twoRanges}), 2, 0x10000, twoSteps},
        {"a base-address entry moves the base",
         listOf({le32(0xFFFFFFFF), le32(0x20000), le32(4), le32(8), {1, 0}, {0x53}, le32(0), le32(0)}), 0, 0x10000,
         std::vector<Dwarf2LocationStep>{{kLocationRange, 0x20004, 0x20008, 2}, {0x53, 0, 0, 0}}},
        {"an empty range holds nowhere and makes no step",
         listOf({le32(4), le32(4), {1, 0}, {0x50}, le32(0), le32(0)}), 0, 0, std::vector<Dwarf2LocationStep>{}},
        {"an empty expression keeps its range",
         listOf({le32(0), le32(4), {0, 0}, le32(0), le32(0)}), 0, 0,
         std::vector<Dwarf2LocationStep>{{kLocationRange, 0, 4, 2}}},
        {"an empty list", listOf({le32(0), le32(0)}), 0, 0, std::vector<Dwarf2LocationStep>{}},
        {"the range up to the last address", listOf({le32(0), le32(0xFFFFFFFF), {0, 0}, le32(0), le32(0)}), 0,
         0, std::vector<Dwarf2LocationStep>{{kLocationRange, 0, -1, 2}}},
        // Offsets: the section's last byte, its size, one past, the type's edge.
        {"offset at the last byte", twoRanges, std::uint32_t(twoRanges.size() - 1), 0, std::nullopt},
        {"offset at the section's size", twoRanges, std::uint32_t(twoRanges.size()), 0, std::nullopt},
        {"offset one past the section", twoRanges, std::uint32_t(twoRanges.size() + 1), 0, std::nullopt},
        {"offset at the type's edge", twoRanges, 0xFFFFFFFF, 0, std::nullopt},
        {"an empty section", {}, 0, 0, std::nullopt},
        {"no end-of-list entry", listOf({le32(0), le32(4), {1, 0}, {0x50}}), 0, 0, std::nullopt},
        {"an end cut off", listOf({le32(0), le32(4), {1, 0}, {0x50}, le32(0), {0, 0}}), 0, 0, std::nullopt},
        {"an expression's length past the section",
         listOf({le32(0), le32(4), {0xFF, 0xFF}, {0x50}, le32(0), le32(0)}), 0, 0, std::nullopt},
        {"an expression's length one past the section",
         listOf({le32(0), le32(4), {9, 0}, le32(0), le32(0)}), 0, 0, std::nullopt},
        {"an expression cut off inside", listOf({le32(0), le32(4), {2, 0}, {0x03, 0x00}, le32(0), le32(0)}), 0, 0,
         std::nullopt},
        {"a range that ends before it starts", listOf({le32(8), le32(4), {1, 0}, {0x50}, le32(0), le32(0)}), 0, 0,
         std::nullopt},
        {"a range past the address space", listOf({le32(0), le32(0x10), {1, 0}, {0x50}, le32(0), le32(0)}), 0,
         0xFFFFFFF8, std::nullopt},
        {"a base-address entry cut off", listOf({le32(0xFFFFFFFF), {0, 0}}), 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto steps = decodeList(c.loc, c.offset, c.base);
        ASSERT_EQ(steps.has_value(), c.steps.has_value());
        if (steps) EXPECT_EQ(*steps, *c.steps);
    }
}

// A range list gives the pieces of an entry's code in the list's order, at
// the unit's base or the base an entry selects; wherever it would be read
// past the section, or lies about its ranges, it gives no piece at all.
TEST(Dwarf2Values, RangeListsByPiece) {
    using core::loaders::Dwarf2Range;
    const std::vector<std::uint8_t> twoPieces =
        listOf({le32(0x5e0), le32(0x5f1), le32(0x0), le32(0x10), le32(0), le32(0)});
    const std::vector<Dwarf2Range> hotThenCold = {{0x105e0, 0x105f1}, {0x10000, 0x10010}};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> ranges;
        std::uint32_t offset;
        std::uint32_t base;
        std::optional<std::vector<Dwarf2Range>> pieces;
    };
    const Case cases[] = {
        {"two pieces in the list's order", twoPieces, 0, 0x10000, hotThenCold},
        {"at an offset inside the section", listOf({{0xAA, 0xBB}, twoPieces}), 2, 0x10000, hotThenCold},
        {"a base-address entry moves the base",
         listOf({le32(0xFFFFFFFF), le32(0x20000), le32(4), le32(8), le32(0), le32(0)}), 0, 0x10000,
         std::vector<Dwarf2Range>{{0x20004, 0x20008}}},
        {"an empty piece is left out", listOf({le32(4), le32(4), le32(8), le32(9), le32(0), le32(0)}), 0, 0,
         std::vector<Dwarf2Range>{{8, 9}}},
        {"an empty list", listOf({le32(0), le32(0)}), 0, 0, std::vector<Dwarf2Range>{}},
        {"the piece up to the last address", listOf({le32(0), le32(0xFFFFFFFF), le32(0), le32(0)}), 0, 0,
         std::vector<Dwarf2Range>{{0, 0xFFFFFFFF}}},
        // Offsets: 0 of an empty section, the last byte, the size, one past, the type's edge.
        {"an empty section", {}, 0, 0, std::nullopt},
        {"offset at the last byte", twoPieces, std::uint32_t(twoPieces.size() - 1), 0, std::nullopt},
        {"offset at the section's size", twoPieces, std::uint32_t(twoPieces.size()), 0, std::nullopt},
        {"offset one past the section", twoPieces, std::uint32_t(twoPieces.size() + 1), 0, std::nullopt},
        {"offset at the type's edge", twoPieces, 0xFFFFFFFF, 0, std::nullopt},
        {"no end-of-list entry", listOf({le32(0), le32(4), le32(8), le32(12)}), 0, 0, std::nullopt},
        {"an end cut off: a length not a multiple of the entry's", listOf({le32(0), le32(4), le32(0), {0, 0}}), 0,
         0, std::nullopt},
        {"a last entry one byte short", listOf({le32(0), le32(4), le32(0), {0, 0, 0}}), 0, 0, std::nullopt},
        {"a piece that ends before it starts", listOf({le32(8), le32(4), le32(0), le32(0)}), 0, 0, std::nullopt},
        {"a piece past the address space", listOf({le32(0), le32(0x10), le32(0), le32(0)}), 0, 0xFFFFFFF8,
         std::nullopt},
        {"a base-address entry cut off", listOf({le32(0xFFFFFFFF), {0, 0}}), 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core::loaders::Dwarf2_ReadRangeList(c.ranges, c.offset, c.base, ByteOrder::Little), c.pieces);
    }
}

// Sections assembled for one walk; each test adds its abbreviations and
// entries.
class Dwarf2WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(core::SRCLINE_Init(), 1);
        ASSERT_EQ(core::SYMTAB_Init(), 1);
        core::SYMTAB_SetObjectLocalMode(0);
    }
    void TearDown() override {
        core::SYMTAB_Clear();
        core::SRCLINE_Clear();
    }

    // Abbreviation 1: compile_unit (name string) with or without children;
    // 2: lexical_block without children (low, high addr); 3: tag 0x40
    // without children; 4: compile_unit without children.
    Bytes standardAbbrev() {
        Bytes a(ByteOrder::Little);
        a.uleb(1).uleb(0x11).u8(1).uleb(0x03).uleb(0x08).uleb(0).uleb(0);
        a.uleb(2).uleb(0x0b).u8(0).uleb(0x11).uleb(0x01).uleb(0x12).uleb(0x01).uleb(0).uleb(0);
        a.uleb(3).uleb(0x40).u8(0).uleb(0x03).uleb(0x08).uleb(0x0b).uleb(0x0b).uleb(0).uleb(0);
        a.uleb(4).uleb(0x11).u8(0).uleb(0x03).uleb(0x08).uleb(0).uleb(0);
        a.uleb(5).uleb(0x2e).u8(1).uleb(0x03).uleb(0x08).uleb(0).uleb(0);
        return a.uleb(0);
    }
    static void unitHeader(Bytes& info) { info.u32(0).u16(2).u32(0).u8(4); }

    bool walk(const Bytes& abbrev, const Bytes& info, ByteOrder order = ByteOrder::Little,
              std::span<const std::uint8_t> ranges = {}) {
        core::loaders::Dwarf2Sections sections;
        sections.order = order;
        sections.abbrev = abbrev.data;
        sections.info = info.data;
        sections.ranges = ranges;
        sections.hasAbbrev = sections.hasInfo = true;
        return (installRecording(database), core::loaders::Dwarf2_Load(sections, services));
    }

    RecordingServices services;
    RecordingDatabase database;
};

TEST_F(Dwarf2WalkTest, ChildlessUnitEndsAtItsEntryAndTheNextHeaderFollows) {
    Bytes info(ByteOrder::Little);
    unitHeader(info);
    info.uleb(4).str("a.c");
    const auto second = static_cast<std::uint32_t>(info.size());
    unitHeader(info);
    info.uleb(1).str("b.c").uleb(5).str("f").uleb(2).u32(0x1000).u32(0x1010).uleb(0).uleb(0);
    ASSERT_TRUE(walk(standardAbbrev(), info));
    ASSERT_EQ(database.files.size(), 2u);
    EXPECT_EQ(database.files[0].name, "a.c");
    EXPECT_EQ(database.files[1].name, "b.c");
    EXPECT_EQ(database.files[1].unitId, second + 11);
    EXPECT_EQ(database.files[0].low, 1u);
    EXPECT_EQ(database.files[0].last, 0u);
    ASSERT_EQ(database.subScopes.size(), 1u);
    EXPECT_EQ(database.subScopes[0].last, 0x100fu);
    EXPECT_EQ(database.open, 0u);
    EXPECT_EQ(database.endsWithoutScope, 0u);
    const auto& units = core::loaders::dwarf2State().lineUnits;
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1].unitId, second + 11);
}

// A function given by its range list (a hot and a cold piece) is recorded
// as the piece it is entered by, the one holding DW_AT_entry_pc or else the
// list's first, and each other piece as a record of its own, each found at
// its addresses; a block spans its pieces. A list that cannot be read gives
// the function no code, and the load goes on; pieces past what the entry's
// own bytes can number are left out.
TEST_F(Dwarf2WalkTest, AFunctionGivenByItsPiecesIsFoundInEachPiece) {
    using Piece = std::pair<std::uint32_t, std::uint32_t>;  // low, last
    Bytes ranges(ByteOrder::Little);
    ranges.u32(0x1000).u32(0x1010).u32(0x800).u32(0x808).u32(0).u32(0);   // 0: hot, then cold
    ranges.u32(0x1004).u32(0x1008).u32(0x802).u32(0x804).u32(0).u32(0);   // 24: the block's
    for (std::uint32_t i = 0; i < 12; ++i) ranges.u32(0x2000 + i * 0x10).u32(0x2008 + i * 0x10);
    ranges.u32(0).u32(0);                                                  // 48: twelve pieces
    const auto withoutEnd = static_cast<std::uint32_t>(ranges.size());
    ranges.u32(0x3000).u32(0x3008);                                        // no end-of-list
    const auto size = static_cast<std::uint32_t>(ranges.size());
    std::vector<Piece> twelve;
    for (std::uint32_t i = 0; i < 12; ++i) twelve.emplace_back(0x2000 + i * 0x10, 0x2007 + i * 0x10);
    struct Case {
        const char* what;
        std::uint32_t offset;
        std::uint32_t entryPc;
        std::vector<Piece> records;  // by id: the entry's, then each piece's
    };
    const Case cases[] = {
        {"entered by the list's first piece", 0, 0, {{0x1000, 0x100f}, {0x800, 0x807}}},
        {"entered by the piece holding its entry address", 0, 0x804, {{0x800, 0x807}, {0x1000, 0x100f}}},
        {"an entry address in no piece", 0, 0x900, {{0x1000, 0x100f}, {0x800, 0x807}}},
        // The entry's bytes: its code, "f", the list's offset, the entry address.
        {"no more pieces than the entry's bytes", 48, 0, std::vector<Piece>(twelve.begin(), twelve.begin() + 11)},
        {"a list without its end", withoutEnd, 0, {{1, 0}}},
        {"an offset at the section's size", size, 0, {{1, 0}}},
        {"an offset one past the section", size + 1, 0, {{1, 0}}},
        {"an offset at the type's edge", 0xFFFFFFFF, 0, {{1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 1 compile_unit (name, low_pc); 2 subprogram (name, ranges, entry_pc);
        // 3 lexical_block (ranges).
        Bytes abbrev(ByteOrder::Little);
        abbrev.uleb(1).uleb(0x11).u8(1).uleb(0x03).uleb(0x08).uleb(0x11).uleb(0x01).uleb(0).uleb(0);
        abbrev.uleb(2).uleb(0x2e).u8(1).uleb(0x03).uleb(0x08).uleb(0x55).uleb(0x06).uleb(0x52).uleb(0x01).uleb(0).uleb(0);
        abbrev.uleb(3).uleb(0x0b).u8(0).uleb(0x55).uleb(0x06).uleb(0).uleb(0);
        abbrev.uleb(0);
        Bytes info(ByteOrder::Little);
        unitHeader(info);
        info.uleb(1).str("a.c").u32(0);
        const auto id = static_cast<std::uint32_t>(info.size());
        info.uleb(2).str("f").u32(c.offset).u32(c.entryPc);
        info.uleb(3).u32(24).uleb(0).uleb(0);
        info.put32(0, static_cast<std::uint32_t>(info.size() - 4));
        ASSERT_TRUE(walk(abbrev, info, ByteOrder::Little, ranges.data));
        std::vector<Piece> records;
        for (std::uint32_t n = id; const CVFunction* f = RefDebugInfo::ID2Func(n); ++n) {
            EXPECT_STREQ(f->GetName(), "f");
            records.emplace_back(f->GetLowAddr(), f->GetHighAddr());
            if (f->GetLowAddr() <= f->GetHighAddr()) {
                EXPECT_EQ(RefDebugInfo::Addr2Func(f->GetHighAddr()), f) << "nothing found at its last address";
            }
        }
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(database.open, 0u);
        EXPECT_EQ(database.endsWithoutScope, 0u);
        ASSERT_FALSE(database.subScopes.empty());
        EXPECT_EQ(database.subScopes.back().low, 0x802u);
        EXPECT_EQ(database.subScopes.back().last, 0x1007u);
        TearDown();
        SetUp();
    }
}

// A unit given by its pieces holds its first, its own section's code: its
// cold piece below the next unit's code does not make the next unit's
// addresses its own. A list that cannot be read leaves the unit as one
// without an address.
TEST_F(Dwarf2WalkTest, AUnitGivenByItsPiecesHoldsItsFirst) {
    Bytes ranges(ByteOrder::Little);
    ranges.u32(0x2000).u32(0x2010).u32(0x1000).u32(0x1004).u32(0).u32(0);
    // 1 compile_unit (name, low_pc, ranges); 2 compile_unit (name, low_pc, high_pc).
    Bytes abbrev(ByteOrder::Little);
    abbrev.uleb(1).uleb(0x11).u8(0).uleb(0x03).uleb(0x08).uleb(0x11).uleb(0x01).uleb(0x55).uleb(0x06).uleb(0).uleb(0);
    abbrev.uleb(2).uleb(0x11).u8(0).uleb(0x03).uleb(0x08).uleb(0x11).uleb(0x01).uleb(0x12).uleb(0x01).uleb(0).uleb(0);
    abbrev.uleb(0);
    for (const std::uint32_t offset : {0u, 48u}) {
        SCOPED_TRACE(offset);
        database = RecordingDatabase{};
        Bytes info(ByteOrder::Little);
        unitHeader(info);
        info.uleb(1).str("a.c").u32(0).u32(offset);
        info.put32(0, static_cast<std::uint32_t>(info.size() - 4));
        const auto second = info.size();
        unitHeader(info);
        info.uleb(2).str("b.c").u32(0x1800).u32(0x1810);
        info.put32(second, static_cast<std::uint32_t>(info.size() - second - 4));
        ASSERT_TRUE(walk(abbrev, info, ByteOrder::Little, ranges.data));
        ASSERT_EQ(database.files.size(), 2u);
        EXPECT_EQ(database.files[0].low, offset == 0 ? 0x2000u : 0u);
        EXPECT_EQ(database.files[0].last, offset == 0 ? 0x200fu : 0u);
        const char* name = nullptr;
        ASSERT_EQ(core::SYMTAB_SetAddrScope(0x1808), 1);
        ASSERT_EQ(core::SYMTAB_GetNowObj(&name, nullptr, nullptr), 1);
        EXPECT_STREQ(name, "b.c");
        if (offset == 0) {
            ASSERT_EQ(core::SYMTAB_SetAddrScope(0x2004), 1);
            ASSERT_EQ(core::SYMTAB_GetNowObj(&name, nullptr, nullptr), 1);
            EXPECT_STREQ(name, "a.c");
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Dwarf2WalkTest, EmptyInfoRegistersOnlyTheBuiltInTypes) {
    ASSERT_TRUE(walk(standardAbbrev(), Bytes(ByteOrder::Little)));
    EXPECT_EQ(database.builtins.size(), 2u);
    EXPECT_TRUE(database.files.empty());
}

TEST_F(Dwarf2WalkTest, AbbreviationsStopAtAGapInTheirCodes) {
    Bytes abbrev(ByteOrder::Little);
    abbrev.uleb(1).uleb(0x11).u8(1).uleb(0).uleb(0);
    abbrev.uleb(2).uleb(0x2e).u8(0).uleb(0).uleb(0);
    abbrev.uleb(4).uleb(0x0b).u8(0).uleb(0).uleb(0).uleb(0);
    Bytes info(ByteOrder::Little);
    unitHeader(info);
    info.uleb(1).uleb(2).uleb(4).uleb(0);
    try {
        walk(abbrev, info);
        ADD_FAILURE();
    } catch (const core::loaders::CLoadError& e) {
        EXPECT_EQ(e.number(), 1552);
        EXPECT_EQ(e.text(), "Failed to get the DW_AT code in the offset [0xd].");
    }
}

TEST_F(Dwarf2WalkTest, NestingBeyondTheLimitIsRefused) {
    Bytes abbrev(ByteOrder::Little);
    abbrev.uleb(1).uleb(0x11).u8(1).uleb(0).uleb(0);
    abbrev.uleb(2).uleb(0x40).u8(1).uleb(0).uleb(0).uleb(0);
    Bytes info(ByteOrder::Little);
    unitHeader(info);
    info.uleb(1);
    for (std::uint32_t i = 0; i < core::loaders::kDwarf2MaxDepth + 5; ++i) info.uleb(2);
    try {
        walk(abbrev, info);
        ADD_FAILURE();
    } catch (const core::loaders::CLoadError& e) {
        EXPECT_EQ(e.number(), 1552);
    }
}

// A variable gcc keeps only as its value (DW_AT_const_value, no location)
// gets a location that is its value, in each form a value comes in and in
// either byte order; a value that is no number of at most eight bytes
// leaves it without one, as before, and a block longer than the section
// fails the load.
TEST_F(Dwarf2WalkTest, AVariableKeptOnlyAsItsValueHoldsThatValue) {
    struct Case {
        const char* name;
        ByteOrder order;
        std::uint32_t form;
        std::vector<std::uint8_t> value;            // the attribute's bytes
        std::optional<std::uint64_t> held;          // nothing: reachable by id only
    };
    using B = std::vector<std::uint8_t>;
    const Case cases[] = {
        {"data1 sign-extended", ByteOrder::Little, 0x0b, B{0xff}, 0xffffffffffffffffull},
        {"data1", ByteOrder::Little, 0x0b, B{0x2f}, 0x2f},
        {"data2", ByteOrder::Big, 0x05, B{0xbe, 0xef}, 0xffffffffffffbeefull},
        {"data4", ByteOrder::Little, 0x06, B{1, 2, 3, 4}, 0x04030201},
        {"data8", ByteOrder::Little, 0x07, B{0x9a, 0x78, 0x56, 0x34, 0x12, 0, 0, 0}, 0x123456789aull},
        {"data8 big-endian", ByteOrder::Big, 0x07, B{0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0x9a}, 0x123456789aull},
        {"sdata", ByteOrder::Little, 0x0d, B{0x7d}, 0xfffffffffffffffdull},
        {"udata at the type's edge", ByteOrder::Little, 0x0f, B{0xff, 0xff, 0xff, 0xff, 0x0f}, 0xffffffffull},
        {"block of none", ByteOrder::Little, 0x0a, B{0}, std::nullopt},
        {"block of one", ByteOrder::Little, 0x0a, B{1, 0x41}, 0x41},
        {"block of eight", ByteOrder::Little, 0x0a, B{8, 0, 0, 0, 0, 0, 0, 0xe0, 0x3f}, 0x3fe0000000000000ull},
        {"block of eight big-endian", ByteOrder::Big, 0x0a, B{8, 0x3f, 0xe0, 0, 0, 0, 0, 0, 0}, 0x3fe0000000000000ull},
        {"block of nine", ByteOrder::Little, 0x0a, B{9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, std::nullopt},
        {"a text", ByteOrder::Little, 0x08, B{'a', 'b', 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1 compile_unit (name); 2 variable (name, const_value).
        Bytes abbrev(c.order);
        abbrev.uleb(1).uleb(0x11).u8(1).uleb(0x03).uleb(0x08).uleb(0).uleb(0);
        abbrev.uleb(2).uleb(0x34).u8(0).uleb(0x03).uleb(0x08).uleb(0x1c).uleb(c.form).uleb(0).uleb(0);
        abbrev.uleb(0);
        Bytes info(c.order);
        unitHeader(info);
        info.uleb(1).str("a.c");
        const auto id = static_cast<std::uint32_t>(info.size());
        info.uleb(2).str("sep");
        for (std::uint8_t b : c.value) info.u8(b);
        info.uleb(0);
        info.put32(0, static_cast<std::uint32_t>(info.size() - 4));
        ASSERT_TRUE(walk(abbrev, info, c.order));
        const CVVariable* variable = RefDebugInfo::ID2Vari(id);
        ASSERT_NE(variable, nullptr);
        const auto held = locationValue(variable->GetLocation());
        ASSERT_EQ(held.has_value(), c.held.has_value());
        if (c.held) EXPECT_EQ(std::uint64_t{held->high} << 32 | held->low, *c.held);
        TearDown();
        SetUp();
    }
    // A block whose length runs past the section.
    for (const std::uint32_t length : {0xffffffffu, 0x10u}) {
        SCOPED_TRACE(length);
        Bytes abbrev(ByteOrder::Little);
        abbrev.uleb(1).uleb(0x11).u8(1).uleb(0x03).uleb(0x08).uleb(0).uleb(0);
        abbrev.uleb(2).uleb(0x34).u8(0).uleb(0x03).uleb(0x08).uleb(0x1c).uleb(0x04).uleb(0).uleb(0);
        abbrev.uleb(0);
        Bytes info(ByteOrder::Little);
        unitHeader(info);
        info.uleb(1).str("a.c").uleb(2).str("sep").u32(length).u8(1).uleb(0);
        info.put32(0, static_cast<std::uint32_t>(info.size() - 4));
        try {
            walk(abbrev, info);
            ADD_FAILURE() << "loaded";
        } catch (const core::loaders::CLoadError& e) {
            EXPECT_EQ(e.number(), 1552);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Dwarf2WalkTest, LineProgramWithoutFileNamesUsesTheUnitName) {
    Bytes abbrev(ByteOrder::Little);
    abbrev.uleb(1).uleb(0x11).u8(0).uleb(0x03).uleb(0x08).uleb(0x10).uleb(0x06).uleb(0).uleb(0).uleb(0);
    Bytes info(ByteOrder::Little);
    unitHeader(info);
    info.uleb(1).str("//d/src/m.c").u32(0);
    Bytes line(ByteOrder::Little);
    line.u32(0).u16(2).u32(0).u8(2).u8(1).u8(static_cast<std::uint8_t>(-5)).u8(14).u8(10);
    for (std::uint8_t n : {0, 1, 1, 1, 1, 0, 0, 0, 1}) line.u8(n);
    line.u8(0).u8(0);  // no include directory, no file name
    line.u8(0).uleb(5).u8(2).u32(0x1000).u8(1);  // line 1 @1000
    line.u8(2).uleb(3).u8(1);                    // advance_pc 3 * 2: line 1 @1006
    line.u8(8).u8(75);                           // const_add_pc +34, special +4/+4
    line.u8(0).uleb(1).u8(1);
    line.put32(0, static_cast<std::uint32_t>(line.size() - 4));
    ASSERT_TRUE(walk(abbrev, info));
    core::loaders::Dwarf2Sections sections;
    sections.line = line.data;
    sections.hasLine = true;
    ASSERT_TRUE(core::loaders::Dwarf2_LoadLine(sections, services));
    ASSERT_EQ(core::SRCLINE_Finish(), 1);
    ASSERT_EQ(database.files.size(), 1u);
    EXPECT_EQ(database.files[0].sources, (std::vector<std::string>{"d:\\src\\m.c"}));
    const char* name = nullptr;
    std::uint32_t lineNo = 0;
    ASSERT_EQ(core::SRCLINE_AddrToLine(0x1006, &name, &lineNo), 1);
    EXPECT_EQ(lineNo, 1u);
    EXPECT_STREQ(name, "d:\\src\\m.c");
    // 0x1006 + 34 + 4 * 2 = 0x1030, line 1 + 4.
    ASSERT_EQ(core::SRCLINE_AddrToLine(0x1030, &name, &lineNo), 1);
    EXPECT_EQ(lineNo, 5u);
}

}  // namespace
}  // namespace qel::test

namespace qel::test {
namespace {

// A unit whose concrete function (at its top, before the abstract instance it
// names, as gcc writes an inlined function's) refers to entries later in the
// unit: the function `sq` with its parameter `x`, then whatever `tail` adds.
// The references of the concrete function and its parameter are given as
// offsets from the unit's start; 0 stands for "the abstract entry itself".
struct ForwardUnit {
    Bytes abbrev{ByteOrder::Little};
    Bytes info{ByteOrder::Little};
    std::uint32_t abstractFunction = 0, abstractParameter = 0, concrete = 0, concreteParameter = 0;

    ForwardUnit(std::uint32_t functionOrigin, std::uint32_t parameterOrigin) {
        // 1 compile_unit; 2 abstract subprogram (name, inline); 3 concrete
        // subprogram (origin, low, high); 4 abstract parameter (name);
        // 5 concrete parameter (origin, location).
        abbrev.uleb(1).uleb(0x11).u8(1).uleb(0x03).uleb(0x08).uleb(0).uleb(0);
        abbrev.uleb(2).uleb(0x2e).u8(1).uleb(0x03).uleb(0x08).uleb(0x20).uleb(0x0b).uleb(0).uleb(0);
        abbrev.uleb(3).uleb(0x2e).u8(1).uleb(0x31).uleb(0x13).uleb(0x11).uleb(0x01).uleb(0x12).uleb(0x01).uleb(0).uleb(0);
        abbrev.uleb(4).uleb(0x05).u8(0).uleb(0x03).uleb(0x08).uleb(0).uleb(0);
        abbrev.uleb(5).uleb(0x05).u8(0).uleb(0x31).uleb(0x13).uleb(0x02).uleb(0x0a).uleb(0).uleb(0);
        abbrev.uleb(0);
        info.u32(0).u16(2).u32(0).u8(4);
        info.uleb(1).str("a.c");
        concrete = static_cast<std::uint32_t>(info.size());
        info.uleb(3);
        const std::size_t functionRef = info.size();
        info.u32(0).u32(0x1000).u32(0x1010);
        concreteParameter = static_cast<std::uint32_t>(info.size());
        info.uleb(5);
        const std::size_t parameterRef = info.size();
        info.u32(0).u8(2).u8(0x91).u8(4);
        info.uleb(0);
        abstractFunction = static_cast<std::uint32_t>(info.size());
        info.uleb(2).str("sq").u8(1);
        abstractParameter = static_cast<std::uint32_t>(info.size());
        info.uleb(4).str("x");
        info.uleb(0).uleb(0);
        info.put32(0, static_cast<std::uint32_t>(info.size() - 4));
        info.put32(functionRef, functionOrigin ? functionOrigin : abstractFunction);
        info.put32(parameterRef, parameterOrigin ? parameterOrigin : abstractParameter);
    }
};

// A unit of `count` concrete functions at its top, each naming the next as
// its abstract instance, the last an abstract function: every one is read
// ahead inside the read-ahead of the one before.
struct ChainUnit {
    Bytes abbrev{ByteOrder::Little};
    Bytes info{ByteOrder::Little};
    std::vector<std::uint32_t> functions;

    explicit ChainUnit(std::uint32_t count) {
        // 1 compile_unit; 2 abstract subprogram (name, inline); 3 concrete
        // subprogram (origin, low, high).
        abbrev.uleb(1).uleb(0x11).u8(1).uleb(0x03).uleb(0x08).uleb(0).uleb(0);
        abbrev.uleb(2).uleb(0x2e).u8(1).uleb(0x03).uleb(0x08).uleb(0x20).uleb(0x0b).uleb(0).uleb(0);
        abbrev.uleb(3).uleb(0x2e).u8(1).uleb(0x31).uleb(0x13).uleb(0x11).uleb(0x01).uleb(0x12).uleb(0x01).uleb(0).uleb(0);
        abbrev.uleb(0);
        info.u32(0).u16(2).u32(0).u8(4);
        info.uleb(1).str("a.c");
        for (std::uint32_t i = 0; i + 1 < count; ++i) {
            functions.push_back(static_cast<std::uint32_t>(info.size()));
            // Each entry is 1 + 4 + 4 + 4 + 1 bytes long: its origin is the next.
            info.uleb(3).u32(functions.back() + 14).u32(0x1000 + 16 * i).u32(0x1010 + 16 * i).uleb(0);
        }
        functions.push_back(static_cast<std::uint32_t>(info.size()));
        info.uleb(2).str("sq").u8(1).uleb(0);
        info.uleb(0);
        info.put32(0, static_cast<std::uint32_t>(info.size() - 4));
    }
};

class Dwarf2ForwardReferenceTest : public Dwarf2WalkTest {
protected:
    using Outcome = std::pair<std::int32_t, std::string>;
    // The load's error number and text; 0 when it read every unit.
    template <class Unit>
    Outcome load(const Unit& unit) {
        try {
            if (!walk(unit.abbrev, unit.info)) return {-1, "gave up"};
        } catch (const core::loaders::CLoadError& e) {
            return {e.number(), e.text()};
        }
        return {0, {}};
    }
    // The load runs in a child process, so that one that recursed without
    // end fails this case (the child dies of its stack) instead of the run.
    template <class Unit>
    void expectLoadEndsWith(const Unit& unit, const Outcome& expected) {
        EXPECT_EXIT(
            {
                const Outcome got = load(unit);
                std::fprintf(stderr, "the load ended with %d \"%s\"\n", got.first, got.second.c_str());
                std::_Exit(got == expected ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "expected " << expected.first << " \"" << expected.second << "\"";
    }
};

TEST_F(Dwarf2ForwardReferenceTest, AConcreteFunctionAndItsParameterTakeTheirAbstractEntriesFromLaterInTheUnit) {
    const ForwardUnit unit(0, 0);
    ASSERT_EQ(load(unit), (std::pair<std::int32_t, std::string>{0, {}}));
    const CVFunction* concrete = RefDebugInfo::ID2Func(unit.concrete);
    ASSERT_NE(concrete, nullptr);
    EXPECT_STREQ(concrete->GetName(), "sq");
    EXPECT_EQ(concrete->GetLowAddr(), 0x1000u);
    EXPECT_EQ(concrete->GetHighAddr(), 0x100fu);
    const CVVariable* parameter = RefDebugInfo::ID2Vari(unit.concreteParameter);
    ASSERT_NE(parameter, nullptr);
    EXPECT_STREQ(parameter->GetName(), "x");
    ASSERT_EQ(parameter->GetLocation()->size(), 1u);
    EXPECT_EQ((*parameter->GetLocation())[0]->GetOperand1(), 4u);
    // The abstract instance is read once, where it was first needed: its
    // records are those the walk would have made, and every scope opened is
    // closed again.
    const CVFunction* abstract = RefDebugInfo::ID2Func(unit.abstractFunction);
    ASSERT_NE(abstract, nullptr);
    EXPECT_STREQ(abstract->GetName(), "sq");
    EXPECT_NE(RefDebugInfo::ID2Vari(unit.abstractParameter), nullptr);
    EXPECT_EQ(database.open, 0u);
    EXPECT_EQ(database.endsWithoutScope, 0u);
}

// References that lead nowhere fail the load, never loop: one past the
// section is no reference (1552 where its value was read); one inside it
// that names no entry read, or none later in the unit that can be read
// ahead, fails with the origin's own text (1584).
TEST_F(Dwarf2ForwardReferenceTest, AReferenceToNoEntryLaterInTheUnitFailsTheLoad) {
    const ForwardUnit plain(0, 0);
    struct Case {
        const char* name;
        std::uint32_t functionOrigin, parameterOrigin;
        std::int32_t error;
        const char* text;  // [Offset: entry] and the origin in place of %x
    };
    const std::uint32_t end = static_cast<std::uint32_t>(plain.info.size());
    const char* noFunction = "Can't find the abstract function(ID=0x%x) of the function ''.";
    const char* noParameter = "Can't find the abstract parameter(ID=0x%x) for the parameter ''.";
    const char* badValue = "Failed to get the DW_AT code in the offset [0x15].";
    const Case cases[] = {
        {"one past the section", end, 0, 1552, badValue},
        {"at the type's edge", 0xffffffffu, 0, 1552, badValue},
        {"at the section's last byte", end - 1, 0, 1584, noFunction},
        {"inside an entry", plain.abstractFunction + 2, 0, 1584, noFunction},
        {"at the unit's header", 4, 0, 1584, noFunction},
        {"the entry itself", 0, plain.concreteParameter, 1584, noParameter},
        {"the function that holds it", 0, plain.concrete, 1584, noParameter},
        {"the function itself", plain.concrete, 0, 1584, noFunction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ForwardUnit unit(c.functionOrigin, c.parameterOrigin);
        const std::uint32_t origin = c.functionOrigin ? c.functionOrigin : c.parameterOrigin;
        const std::uint32_t entry = c.functionOrigin ? unit.concrete : unit.concreteParameter;
        std::string expected = c.text;
        if (c.error == 1584) {
            char text[160];
            std::snprintf(text, sizeof text, (std::string("[Offset: 0x%x] ") + c.text).c_str(), entry, origin);
            expected = text;
        }
        expectLoadEndsWith(unit, {c.error, expected});
    }
}

// Read-aheads inside read-aheads go as deep as the reader allows, and one
// deeper fails the load with the origin it could not read, where the
// recursion would otherwise go on as far as the unit's entries lead.
TEST_F(Dwarf2ForwardReferenceTest, ReadAheadsNestNoDeeperThanTheirBound) {
    const std::uint32_t deepest = core::loaders::kDwarf2MaxReadAheadNesting + 1;
    struct Case {
        const char* name;
        std::uint32_t functions;
        bool loads;
    };
    const Case cases[] = {
        {"two functions", 2, true},
        {"as deep as the bound", deepest, true},
        {"one past the bound", deepest + 1, false},
        {"far past the bound", 20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChainUnit unit(c.functions);
        Outcome expected{0, {}};
        if (!c.loads) {
            // The function read at the bound's depth cannot have its origin read.
            const std::uint32_t refused = unit.functions[deepest - 1];
            char text[160];
            std::snprintf(text, sizeof text,
                          "[Offset: 0x%x] Can't find the abstract function(ID=0x%x) of the function ''.", refused,
                          unit.functions[deepest]);
            expected = {1584, text};
        }
        expectLoadEndsWith(unit, expected);
    }
}

}  // namespace
}  // namespace qel::test
