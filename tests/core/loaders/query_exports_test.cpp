// The LOAD_ query exports over tables built through the symbol and line
// tables' own operations, and a small database of units and functions.
#include "core/api/load.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "core/target/error_state.h"
#include "fake_debug_info.h"
#include "pipeline_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace qel::core::loaders {
namespace {

using ::testing::HasSubstr;

// Puts one small program into three places: symbols and sections into the symbol table, line
// starts into the line table, units and functions into a fake database that replaces the current
// one until TearDown. The expected values in the tests come from this data, so a change here can
// shift several of them.
class QueryTest : public test::PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        auto db = std::make_unique<test::FakeDebugInfo>();
        // Taken before the move, as db is null afterwards. It lets tests change or inspect the
        // fake without owning it.
        db_ = db.get();
        savedDb_ = replaceDebugInfo(std::move(db));
        // empty.c has no functions and ends below its start (0x1400 to 0x13FF, length 0). It sits
        // between the other two, so enumerations have to get past it to reach util.c.
        db_->units = {
            {11, "main.c", 0x1000, 0x10FF, {"main.c", "main.h"}, {{100, "main", 0x1000, 0x10FF}}},
            {12, "empty.c", 0x1400, 0x13FF, {}, {}},
            {13, "util.c", 0x1100, 0x11FF, {"util.c"},
             {{200, "helper", 0x1100, 0x11FF, FunctionScope::File}}},
        };

        // A local symbol goes to the object added before it, so local_count belongs to main.o; the
        // order of these calls matters.
        SYMTAB_AddObject("main.o", 0x1000, 0x1FFF);
        SYMTAB_AddLocalSym("local_count", 0x40);
        SYMTAB_AddObject("data.o", 0x5000, 0x5FFF);
        // A symbol and a label share 0x100, so the kind alone decides which name a lookup by value
        // returns.
        SYMTAB_AddGlobalSym("BOTH", 0x100);
        SYMTAB_AddGlobalLabel("both_label", 0x100);
        SYMTAB_AddGlobalLabel("_main", 0x1000);
        SYMTAB_AddGlobalSym("SIZE", 0x20);
        SYMTAB_AddGlobalBit("flag", 0x2000, 3);
        // The higher section goes in first, so an enumeration that starts with .text shows address
        // order and not order of adding. The empty object name of .text sends object lookups on to
        // the units.
        SYMTAB_AddSection(".data", 0x3000, 0x10, "wa", "data.o");
        SYMTAB_AddSection(".text", 0x1000, 0x200, "ax", "");
        // Line starts go to the file added before them: 10, 12 and 15 to main.c, 3 to util.c. The
        // gaps between them are what the nearest-line tests search.
        SRCLINE_AddSrcFile("main.c", "/src");
        SRCLINE_AddLine(10, 0x1000);
        SRCLINE_AddLine(12, 0x1008);
        SRCLINE_AddLine(15, 0x1010);
        SRCLINE_AddSrcFile("util.c", "/src");
        SRCLINE_AddLine(3, 0x1100);
        // Both tables are completed before a test queries them. A fatal failure in SetUp keeps the
        // test body from running on half-built tables.
        ASSERT_EQ(SYMTAB_SortAll(), 1);
        ASSERT_EQ(SRCLINE_Finish(), 1);
        errorState().clear();
    }
    void TearDown() override {
        replaceDebugInfo(std::move(savedDb_));
        PipelineTest::TearDown();
    }

    std::uint32_t error() const { return errorState().error(); }

    test::FakeDebugInfo* db_ = nullptr;

private:
    std::unique_ptr<DebugInfoAccess> savedDb_;
};

// ---- symbols --------------------------------------------------------------

TEST_F(QueryTest, ValueToNameHonoursTheKind) {
    // Kind 1 asks for symbols and 0 for labels. Kind 2 is refused with 1580, while a value without
    // a name gives 1561.
    EXPECT_STREQ(LOAD_ValToSym(1, 0x100), "BOTH");
    EXPECT_STREQ(LOAD_ValToSym(0, 0x100), "both_label");
    EXPECT_EQ(LOAD_ValToSym(2, 0x100), nullptr);
    EXPECT_EQ(error(), 1580u);
    EXPECT_EQ(LOAD_ValToSym(1, 0x9999), nullptr);
    EXPECT_EQ(error(), 1561u);

    std::uint32_t value = 0;
    EXPECT_EQ(LOAD_SymToVal(1, "SIZE", &value), 1);
    EXPECT_EQ(value, 0x20u);
    EXPECT_EQ(LOAD_SymToVal(0, "missing", &value), 0);
    EXPECT_EQ(error(), 1561u);
}

TEST_F(QueryTest, StoringAUserSymbolChecksTheNameBeforeTheKind) {
    struct Case {
        std::int32_t kind;
        const char* name;
        std::uint32_t error;
        const char* parameter;
    };
    // With "a+b" and "MOV" both name and kind are wrong, and the name's error wins; with the
    // acceptable "fresh" the kind is reported, without a parameter. The last two rows show a taken
    // name refused for a symbol and for a label.
    const Case cases[] = {
        {2, "a+b", 1575, "a+b"},  // the name checks come before the kind
        {2, "MOV", 1571, "MOV"},
        {2, "fresh", 1580, ""},
        {1, "SIZE", 1572, "SIZE"},
        {0, "_main", 1572, "_main"},
    };
    for (const Case& c : cases) {
        errorState().clear();
        EXPECT_EQ(LOAD_StorSym(c.kind, c.name, 1), 0) << c.name;
        EXPECT_EQ(error(), c.error) << c.name;
        EXPECT_STREQ(errorState().text(0), c.parameter) << c.name;
    }
    EXPECT_EQ(LOAD_StorSym(1, "fresh", 0x77), 1);
    std::uint32_t value = 0;
    EXPECT_EQ(LOAD_SymToVal(1, "fresh", &value), 1);
    EXPECT_EQ(value, 0x77u);
}

TEST_F(QueryTest, GlobalEnumerationRunsToItsEndAndChecksTheModeFirst) {
    const char* name = nullptr;
    std::uint32_t value = 0;
    // Mode 5 and kind 9 are both wrong, and the mode is reported; with the valid mode 2 the error
    // for the kind comes through.
    EXPECT_EQ(LOAD_GlobalSymToVal(9, &name, &value, 5), 0);
    EXPECT_EQ(error(), 1581u);
    EXPECT_EQ(LOAD_GlobalSymToVal(9, &name, &value, 2), 0);
    EXPECT_EQ(error(), 1580u);

    LOAD_StorSym(1, "user_sym", 5);
    std::set<std::string> seen;
    // Mode 2 starts an enumeration and 3 takes the next entry; the end is a return of 0 with error
    // 1567. The names go into a set, so their order is not tested.
    for (std::int32_t mode = 2; LOAD_GlobalSymToVal(1, &name, &value, mode); mode = 3)
        seen.insert(name);
    EXPECT_EQ(error(), 1567u);
    EXPECT_EQ(seen, (std::set<std::string>{"BOTH", "SIZE", "user_sym"}));

    // A next step goes on from the position the last use left.
    ASSERT_EQ(LOAD_GlobalSymToVal(0, &name, &value, 2), 1);
    const std::string first = name;
    ASSERT_EQ(LOAD_GlobalSymToVal(0, &name, &value, 3), 1);
    EXPECT_NE(first, name);
}

TEST_F(QueryTest, LocalSymbolsAreThoseOfTheCurrentObject) {
    const char* name = nullptr;
    std::uint32_t value = 0;
    // The object has to be made current before its symbols can be listed. main.o holds one local
    // symbol, so the second step is already the end.
    ASSERT_EQ(LOAD_SetObjScope("main.o"), 1);
    ASSERT_EQ(LOAD_LocalSymToVal(1, &name, &value, 2), 1);
    EXPECT_STREQ(name, "local_count");
    EXPECT_EQ(LOAD_LocalSymToVal(1, &name, &value, 3), 0);
    EXPECT_EQ(error(), 1567u);
}

TEST_F(QueryTest, BitSymbolsNeedTheTargetsSupport) {
    // While the target does not report bit support, lookup and store both stop at 1574, even for
    // "flag", which exists.
    EXPECT_EQ(LOAD_ValToBit(3, 0x2000), nullptr);
    EXPECT_EQ(error(), 1574u);
    EXPECT_EQ(LOAD_StorBit("b", 1, 2), 0);
    EXPECT_EQ(error(), 1574u);

    target_->bitSymbols = true;
    EXPECT_STREQ(LOAD_ValToBit(3, 0x2000), "flag");
    std::uint32_t bit = 0, address = 0;
    ASSERT_EQ(LOAD_BitToVal("flag", &bit, &address), 1);
    EXPECT_EQ(bit, 3u);
    EXPECT_EQ(address, 0x2000u);
    // The name alone must be unique: 0x10 is not flag's address 0x2000, and the store is still
    // refused.
    EXPECT_EQ(LOAD_StorBit("flag", 1, 0x10), 0);
    EXPECT_EQ(error(), 1572u);
    EXPECT_EQ(LOAD_StorBit("led", 1, 0x10), 1);
    const char* name = nullptr;
    std::set<std::string> seen;
    for (std::int32_t mode = 2; LOAD_GlobalBitToVal(&name, &bit, &address, mode); mode = 3)
        seen.insert(name);
    EXPECT_EQ(seen, (std::set<std::string>{"flag", "led"}));
    EXPECT_EQ(error(), 1567u);
}

// ---- lines and files ------------------------------------------------------

TEST_F(QueryTest, AddressesToLinesExactForwardAndBackward) {
    std::uint16_t line = 0;
    const char* file = nullptr;
    EXPECT_EQ(LOAD_AddrToLine(0x1008, &line, &file), 1);
    EXPECT_EQ(line, 12);
    EXPECT_THAT(file, HasSubstr("main.c"));
    // Inside the function but between line starts.
    EXPECT_EQ(LOAD_AddrToLine(0x1004, &line, &file), 0);
    EXPECT_EQ(error(), 1564u);
    EXPECT_EQ(LOAD_AddrToLine2(0x1004, &line, &file), 1);
    EXPECT_EQ(line, 12);
    EXPECT_EQ(LOAD_NearAddrToLine(0x1004, &line, &file), 1);
    EXPECT_EQ(line, 10);
    // Past the last line of its function, and outside every function.
    EXPECT_EQ(LOAD_AddrToLine2(0x1080, &line, &file), 0);
    EXPECT_EQ(error(), 1564u);
    EXPECT_EQ(LOAD_NearAddrToLine(0x9000, &line, &file), 0);
    EXPECT_EQ(error(), 1564u);
}

TEST_F(QueryTest, ABrokenFunctionRangeIsNotWalkedPastTheAddressSpace) {
    // The end is the largest 32-bit value, so a loop stepping a 32-bit address while it is <= end
    // would never finish: after 0xFFFFFFFF comes 0. Both searches have to give up with 1564
    // instead.
    db_->units.push_back({14, "huge.c", 0xFF0000, 0xFFFFFFFF, {}, {{300, "huge", 0xFF0000, 0xFFFFFFFF}}});
    std::uint16_t line = 0;
    const char* file = nullptr;
    EXPECT_EQ(LOAD_AddrToLine2(0xFFFFFFF0, &line, &file), 0);
    EXPECT_EQ(error(), 1564u);
    EXPECT_EQ(LOAD_NearAddrToLine(0xFFFFFFF0, &line, &file), 0);
    EXPECT_EQ(error(), 1564u);
}

TEST_F(QueryTest, LinesToAddresses) {
    std::uint32_t address = 0;
    EXPECT_EQ(LOAD_LineToAddr("main.c", 12, &address), 1);
    EXPECT_EQ(address, 0x1008u);
    // The line number is taken as 16 bits.
    EXPECT_EQ(LOAD_LineToAddr("main.c", 0x3000C, &address), 1);
    EXPECT_EQ(address, 0x1008u);
    EXPECT_EQ(LOAD_LineToAddr("main.c", 11, &address), 0);
    EXPECT_EQ(error(), 1564u);
    EXPECT_EQ(LOAD_NearLineToAddr("main.c", 11, &address), 1);
    EXPECT_EQ(address, 0x1008u);
    EXPECT_EQ(LOAD_NearLineToAddr("main.c", 16, &address), 0);
    EXPECT_EQ(error(), 1564u);
}

TEST_F(QueryTest, SourceFilesAndTheSearchPath) {
    EXPECT_EQ(LOAD_ChkSrcInfo(), 1);
    EXPECT_EQ(LOAD_SrcHaveLines("util.c"), 1);
    const char* first = LOAD_GetSRCname(2);
    ASSERT_NE(first, nullptr);
    EXPECT_THAT(first, HasSubstr("main.c"));
    EXPECT_THAT(LOAD_GetSRCname(3), HasSubstr("util.c"));
    EXPECT_EQ(LOAD_GetSRCname(3), nullptr);
    EXPECT_EQ(error(), 1565u);

    const char* now = nullptr;
    ASSERT_EQ(LOAD_SetNowSrc("util.c"), 1);
    ASSERT_EQ(LOAD_GetNowSrc(&now), 1);
    EXPECT_THAT(now, HasSubstr("util.c"));

    EXPECT_STREQ(LOAD_GetSRCname2("main.c", 2), "main.c");
    // A null unit name goes on in the unit chosen by the earlier call with mode 2.
    EXPECT_STREQ(LOAD_GetSRCname2(nullptr, 3), "main.h");
    EXPECT_EQ(LOAD_GetSRCname2(nullptr, 3), nullptr);
    EXPECT_EQ(error(), 1565u);
    EXPECT_EQ(LOAD_GetSRCname2("nope.c", 2), nullptr);
    EXPECT_EQ(LOAD_GetSRCname2("main.c", 4), nullptr);
    EXPECT_EQ(error(), 1581u);

    const char* paths = nullptr;
    EXPECT_EQ(LOAD_GetSearchPath(&paths), 0);
    EXPECT_EQ(error(), 1566u);
    ASSERT_EQ(LOAD_SetSearchPath("inc;lib"), 1);
    ASSERT_EQ(LOAD_GetSearchPath(&paths), 1);
    EXPECT_THAT(paths, HasSubstr("lib"));
    EXPECT_EQ(LOAD_GetFullPath("nowhere.c"), nullptr);
    EXPECT_EQ(error(), 1565u);

    std::uint32_t word = 0;
    EXPECT_EQ(LOAD_SetLabelRange(7), 1);
    EXPECT_EQ(LOAD_GetLabelRange(&word), 1);
    EXPECT_EQ(word, 7u);

    // Empties the source tables, so these checks have to come after those that need the fixture's
    // lines.
    LOAD_Inval();
    LOAD_Init();
    EXPECT_EQ(LOAD_ChkSrcInfo(), 0);
    EXPECT_EQ(error(), 1573u);
    EXPECT_EQ(LOAD_GetNowSrc(&now), 0);
    EXPECT_EQ(error(), 1565u);
}

// ---- objects, units, functions and sections -------------------------------

TEST_F(QueryTest, AddressScopeByObjectThenSectionThenUnit) {
    EXPECT_EQ(LOAD_SetAddrScope(0x1004), 1);
    EXPECT_STREQ(LOAD_GetNowObj(), "main.o");
    // .data names its object; the object's own range does not hold the address.
    EXPECT_EQ(LOAD_SetAddrScope(0x3004), 1);
    EXPECT_STREQ(LOAD_GetNowObj(), "data.o");
    EXPECT_EQ(LOAD_SetAddrScope(0x9000), 0);
    EXPECT_EQ(error(), 1560u);
    EXPECT_EQ(LOAD_SetObjScope("nope.o"), 0);
    EXPECT_EQ(error(), 1560u);

    // This query does not go by object ranges as LOAD_SetAddrScope does: 0x1100 below lies inside
    // main.o's range 0x1000-0x1FFF, and the answer is still the unit util.c.
    EXPECT_STREQ(LOAD_AddrToObj(0x3004), "data.o");
    // .text has no object name: the unit holding the address answers.
    EXPECT_STREQ(LOAD_AddrToObj(0x1100), "util.c");
    EXPECT_EQ(LOAD_AddrToObj(0x9000), nullptr);
    EXPECT_EQ(error(), 1560u);

    // The names listed are the database's units, empty.c included, and not the objects main.o and
    // data.o.
    EXPECT_STREQ(LOAD_GetOBJname(2), "main.c");
    EXPECT_STREQ(LOAD_GetOBJname(3), "empty.c");
    EXPECT_STREQ(LOAD_GetOBJname(3), "util.c");
    EXPECT_EQ(LOAD_GetOBJname(3), nullptr);
    EXPECT_EQ(error(), 1560u);
}

TEST_F(QueryTest, FunctionsOfAllUnitsPassOverUnitsWithout) {
    const char* name = nullptr;
    std::uint32_t start = 0, end = 0;
    std::vector<std::string> seen;
    for (std::int32_t mode = 2; LOAD_GetFuncInfo(&name, &start, &end, mode); mode = 3)
        seen.push_back(name);
    EXPECT_EQ(seen, (std::vector<std::string>{"main", "helper"}));
    EXPECT_EQ(error(), 1568u);

    EXPECT_STREQ(LOAD_GetFUNCname("main.c", 2), "main");
    EXPECT_EQ(LOAD_GetFUNCname(nullptr, 3), nullptr);
    EXPECT_EQ(error(), 1562u);
    EXPECT_EQ(LOAD_GetFUNCname("nope.c", 2), nullptr);
    EXPECT_EQ(error(), 1562u);
}

TEST_F(QueryTest, FunctionStartsAndTheirSourcePositions) {
    std::uint32_t address = 0;
    EXPECT_EQ(LOAD_FuncIn2("util.c", "helper", &address), 1);
    EXPECT_EQ(address, 0x1100u);
    // With the unit named, no scope has to be selected.
    EXPECT_EQ(db_->scopeSelections, 0);
    // Without a unit the scope of the current frame is chosen first.
    EXPECT_EQ(LOAD_FuncIn2(nullptr, "main", &address), 1);
    EXPECT_EQ(address, 0x1000u);
    EXPECT_EQ(db_->scopeSelections, 1);
    // helper exists, but in util.c; a named unit limits the search to itself.
    EXPECT_EQ(LOAD_FuncIn2("main.c", "helper", &address), 0);
    EXPECT_EQ(error(), 1562u);

    const char* file = nullptr;
    std::uint16_t line = 0;
    ASSERT_EQ(LOAD_GetFUNCinfo(nullptr, "helper", &file, &line), 1);
    EXPECT_EQ(line, 3);
    EXPECT_THAT(file, HasSubstr("util.c"));
    EXPECT_EQ(LOAD_GetFUNCinfo(nullptr, "none", &file, &line), 0);
    EXPECT_EQ(error(), 1562u);

    const char* function = nullptr;
    ASSERT_EQ(LOAD_AddrInFunc(0x100C, &function, &file, &line), 1);
    EXPECT_STREQ(function, "main");
    EXPECT_EQ(line, 12);
    EXPECT_EQ(LOAD_AddrInFunc(0x9000, &function, &file, &line), 0);
    EXPECT_EQ(error(), 1562u);
}

TEST_F(QueryTest, SectionsInAddressOrderWithEmptySpareTexts) {
    const char *name = nullptr, *object = nullptr, *attributes = nullptr;
    // Preset to "x", so the empty texts expected below must have been written by the call.
    const char *spare1 = "x", *spare2 = "x";
    std::uint32_t start = 0, size = 0;
    ASSERT_EQ(LOAD_GetSecInfo(&name, &object, &attributes, &start, &size, &spare1, &spare2, 2), 1);
    EXPECT_STREQ(name, ".text");
    EXPECT_STREQ(attributes, "ax");
    EXPECT_STREQ(object, "");
    EXPECT_EQ(start, 0x1000u);
    EXPECT_EQ(size, 0x200u);
    EXPECT_STREQ(spare1, "");
    EXPECT_STREQ(spare2, "");
    ASSERT_EQ(LOAD_GetSecInfo(&name, &object, &attributes, &start, &size, &spare1, &spare2, 3), 1);
    EXPECT_STREQ(name, ".data");
    EXPECT_STREQ(object, "data.o");
    EXPECT_EQ(LOAD_GetSecInfo(&name, &object, &attributes, &start, &size, &spare1, &spare2, 3), 0);
    EXPECT_EQ(error(), 1569u);
}

// ---- uploads through the export ---------------------------------------------

TEST_F(QueryTest, UploadThenReloadGivesTheSameBytes) {
    // 100 bytes from 0xFFF0 on cross 0x10000 after the first 16, so the files have to carry
    // addresses wider than 16 bits. The pattern wraps at 256: 37 * 7 = 259 is stored as 3.
    for (std::uint32_t i = 0; i < 100; ++i)
        target_->memory[0xFFF0 + i] = static_cast<std::uint8_t>(i * 7);
    const auto expected = target_->memory;
    struct Case {
        const char* file;
        std::int32_t (*upload)(std::uint32_t, std::uint32_t, const char*);
        std::int32_t fileType;
    };
    const Case cases[] = {{"up.mot", LOAD_UploadMot, 1}, {"up.hex", LOAD_UploadHex, 0}};
    for (const Case& c : cases) {
        const std::string path = folder_.path(c.file);
        target_->memory = expected;
        // The end address is inclusive: 0xFFF0 + 99 is the hundredth byte.
        ASSERT_EQ(c.upload(0xFFF0, 0xFFF0 + 99, path.c_str()), 1) << c.file;
        target_->memory.clear();
        ASSERT_EQ(LOAD_File(path.c_str(), "", 8, c.fileType, -1, nullptr, 0, "", ""), 1)
            << c.file << " " << error();
        EXPECT_EQ(target_->memory, expected) << c.file;
    }
    const std::string bin = folder_.path("up.bin");
    target_->memory = expected;
    ASSERT_EQ(LOAD_UploadBin(0xFFF0, 0xFFF0 + 99, bin.c_str()), 1);
    target_->memory.clear();
    // The binary file keeps no address, so the reload must be told where the bytes came from.
    const std::uint32_t at = 0xFFF0;
    ASSERT_EQ(LOAD_File(bin.c_str(), "", 8, 9, -1, &at, 0, "", ""), 1);
    EXPECT_EQ(target_->memory, expected);

    EXPECT_EQ(LOAD_UploadMot(0x20, 0x10, folder_.path("back.mot").c_str()), 0);
    EXPECT_NE(error(), 0u);
}

}  // namespace
}  // namespace qel::core::loaders
