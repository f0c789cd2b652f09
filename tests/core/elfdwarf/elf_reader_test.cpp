/*
 * Feeds ELF images built in memory to the reader and checks what arrives in the symbol table, the
 * line table, the recorded services and the recorded debug database. The two tables are
 * process-wide, while the recorders are members of the fixture, so a test that loads more than
 * once has to tear down, set up and reset the recorders itself between loads. Loading goes through
 * loadBytes, which turns a CLoadError into an outcome that can be compared. The last test damages
 * a good program one field at a time and expects a particular error number for each damage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/loaders/dwarf2/dwarf2_state.h"
#include "elf_builder.h"
#include "load_helpers.h"

namespace qel::test {
namespace {

using core::loaders::ByteOrder;

class ElfReaderTest : public ::testing::Test {
protected:
    // Init answers 1 on success. It has to do so on tables that are already initialised too,
    // because the byte order test calls SetUp again right after the fixture has.
    void SetUp() override {
        ASSERT_EQ(core::SRCLINE_Init(), 1);
        ASSERT_EQ(core::SYMTAB_Init(), 1);
        // The mode is set again with every set-up, so that no load depends on what an earlier test
        // left there.
        core::SYMTAB_SetObjectLocalMode(0);
    }
    void TearDown() override {
        core::SYMTAB_Clear();
        core::SRCLINE_Clear();
    }

    LoadOutcome load(const std::vector<std::uint8_t>& bytes, std::int32_t crossType = 1) {
        return loadBytes(bytes, services, database, crossType);
    }

    // Used in both directions: a test sets image or cancelAtUpdate before the load, and reads
    // entry and blocks after it.
    RecordingServices services;
    RecordingDatabase database;
};

TEST_F(ElfReaderTest, SampleProgramLoadsTheSameInBothByteOrders) {
    struct Result {
        std::multiset<NamedValue> globalSyms, localSyms, globalLabels, localLabels;
        std::set<SectionEntry> sections;
        std::vector<std::optional<std::uint32_t>> lines;
        std::vector<std::string> files;
        std::uint32_t entry;
    };
    // Does one complete load and copies everything it wants to compare into Result, whose strings
    // are its own and so outlive the tables they were read from.
    auto run = [&](ByteOrder order) {
        SetUp();
        services = {};
        database = {};
        const auto outcome = load(sampleProgram(order).bytes);
        EXPECT_TRUE(outcome.ok) << outcome.error << " " << outcome.text;
        Result r;
        r.globalSyms = enumerate(core::SYMTAB_GetGlobalSym);
        r.localSyms = enumerate(core::SYMTAB_GetLocalSym);
        r.globalLabels = enumerate(core::SYMTAB_GetGlobalLabel);
        r.localLabels = enumerate(core::SYMTAB_GetLocalLabel);
        r.sections = registeredSections();
        // The upper bound is included on purpose: 0x1010 is the first address past the 16 bytes of
        // .text. An index into lines or files is therefore the address less 0x1000, and
        // lines[0x10] is the place just behind the code.
        for (std::uint32_t a = 0x1000; a <= 0x1010; ++a) {
            std::string file;
            r.lines.push_back(lineAt(a, &file));
            r.files.push_back(file);
        }
        r.entry = services.entry;
        // Must come after the last table read, as it clears the symbol and line tables.
        TearDown();
        return r;
    };
    const Result little = run(ByteOrder::Little);
    // The next run resets database, so the little-endian record is copied first; from then on
    // database holds the big-endian one.
    const RecordingDatabase littleDb = database;
    const Result big = run(ByteOrder::Big);

    EXPECT_EQ(little.entry, 0x1000u);
    EXPECT_EQ(little.globalSyms, (std::multiset<NamedValue>{{"LIMIT", 0x40}}));
    EXPECT_TRUE(little.localSyms.empty());
    // A FUNC is a global label whatever its binding; "dbg" lies in a section
    // that is not allocated and is not registered.
    EXPECT_EQ(little.globalLabels, (std::multiset<NamedValue>{{"main", 0x1000}, {"helper", 0x1008}}));
    EXPECT_EQ(little.localLabels, (std::multiset<NamedValue>{{"counter", 0x2000}, {"tick", 0x1004}}));
    EXPECT_EQ(little.sections, (std::set<SectionEntry>{{".text", 0x1000, 16, "ax"},
                                                       {".data", 0x2000, 4, "wa"},
                                                       {".bss", 0x2004, 8, "wa"}}));
    // Statement rows only, each at its exact address.
    EXPECT_EQ(little.lines[0x0], 1u);
    EXPECT_EQ(little.lines[0xa], 3u);
    // The sequence's end, the first address past its code, is no line.
    EXPECT_FALSE(little.lines[0x10].has_value());
    EXPECT_FALSE(little.lines[0x6].has_value());
    // The sources lie in the include directory "inc" their entries name.
    EXPECT_EQ(little.files[0x0], "\\home\\src\\inc\\a.c");
    // Of two rows at one address, the later one (b.h 13) is where it is shown.
    EXPECT_EQ(little.lines[0x4], 13u);
    EXPECT_EQ(little.files[0x4], "\\home\\src\\inc\\b.h");

    ASSERT_EQ(littleDb.files.size(), 1u);
    EXPECT_EQ(littleDb.files[0].name, "c:\\work\\a.c");
    EXPECT_EQ(littleDb.files[0].low, 0x1000u);
    // The last address is inclusive: 16 bytes from 0x1000 end at 0x1000 + 16 - 1 = 0x100f. The
    // inner scope below is recorded in the same way.
    EXPECT_EQ(littleDb.files[0].last, 0x100fu);
    // The unit is known by the offset of its first entry in .debug_info, which follows the 11-byte
    // DWARF 2 unit header: length 4, version 2, abbreviation offset 4, address size 1.
    EXPECT_EQ(littleDb.files[0].unitId, 11u);
    EXPECT_EQ(littleDb.files[0].sources, (std::vector<std::string>{"inc\\a.c", "inc\\b.h"}));
    ASSERT_EQ(littleDb.subScopes.size(), 1u);
    EXPECT_EQ(littleDb.subScopes[0].low, 0x1004u);
    EXPECT_EQ(littleDb.subScopes[0].last, 0x100bu);
    EXPECT_EQ(littleDb.open, 0u);
    EXPECT_EQ(littleDb.endsWithoutScope, 0u);
    EXPECT_EQ(littleDb.builtins, (std::map<std::uint32_t, std::string>{{0, ""}, {1, "void"}}));

    // The expected values were checked on the little-endian result above, so equality is enough to
    // prove the big-endian one.
    EXPECT_EQ(big.globalSyms, little.globalSyms);
    EXPECT_EQ(big.localSyms, little.localSyms);
    EXPECT_EQ(big.globalLabels, little.globalLabels);
    EXPECT_EQ(big.localLabels, little.localLabels);
    EXPECT_EQ(big.sections, little.sections);
    EXPECT_EQ(big.lines, little.lines);
    EXPECT_EQ(big.files, little.files);
    EXPECT_EQ(big.entry, little.entry);
    EXPECT_EQ(database.files[0].name, littleDb.files[0].name);
    EXPECT_EQ(database.files[0].sources, littleDb.files[0].sources);
    EXPECT_EQ(database.subScopes.size(), littleDb.subScopes.size());
}

TEST_F(ElfReaderTest, ImageBySegmentsOrBySectionsAsTheCrossTypeSays) {
    const auto file = sampleProgram(ByteOrder::Little).bytes;
    ASSERT_TRUE(load(file, 15).ok);
    ASSERT_EQ(services.blocks.size(), 2u);
    EXPECT_EQ(services.blocks[0].start, 0x1000u);
    EXPECT_EQ(services.blocks[0].bytes, std::vector<std::uint8_t>(16, 0x90));
    EXPECT_EQ(services.blocks[1].start, 0x2000u);
    // The block ends with the four bytes the file holds; the eight bytes of .bss from 0x2004 on
    // are not passed on as zeros.
    EXPECT_EQ(services.blocks[1].bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));

    // Fresh tables for the second load, and an emptied recorder so that the block count covers
    // this load alone.
    TearDown();
    SetUp();
    services = {};
    ASSERT_TRUE(load(file, 10).ok);
    // Allocated sections with contents; .bss occupies no file space.
    ASSERT_EQ(services.blocks.size(), 2u);
    EXPECT_EQ(services.blocks[1].start, 0x2000u);

    TearDown();
    SetUp();
    services = {};
    // Set after the reset above, which would otherwise undo it. The load must still succeed when
    // no image is wanted.
    services.image = false;
    ASSERT_TRUE(load(file, 1).ok);
    EXPECT_TRUE(services.blocks.empty());
}

// The path does not exist, so the error number tells which check came first: 1583 means the cross
// type was refused before any attempt to open the file, 1551 that the open was reached.
TEST_F(ElfReaderTest, UnknownCrossTypeFailsBeforeTheFileIsOpened) {
    for (std::int32_t cross : {-1, 0, 2, 14, 16}) {
        try {
            recordedElfLoad("/nonexistent/file.elf", 3, cross, services, database);
            // Reached when nothing was thrown; it records the failure and lets the loop go on to
            // the remaining values.
            ADD_FAILURE() << cross;
        } catch (const core::loaders::CLoadError& e) {
            EXPECT_EQ(e.number(), 1583) << cross;
        }
    }
    // Cross type 1 is accepted, so the same path now gets as far as the failing open.
    try {
        recordedElfLoad("/nonexistent/file.elf", 3, 1, services, database);
        ADD_FAILURE();
    } catch (const core::loaders::CLoadError& e) {
        EXPECT_EQ(e.number(), 1551);
    }
}

TEST_F(ElfReaderTest, CancelWhileSectionsAreReadStopsTheLoad) {
    services.cancelAtUpdate = 2;
    // A cancelled load ends in a CLoadError like a damaged file does, but with a number of its
    // own.
    EXPECT_EQ(load(sampleProgram(ByteOrder::Little).bytes).error, 1553);
}

TEST_F(ElfReaderTest, FileWithoutDebuggingSectionsLoadsSymbolsAndImage) {
    // A single section with two bytes of code and no .debug_ sections. Missing debug information
    // is no error: the image is still delivered and the database simply receives no file.
    BuiltSection text{".text", 1, 6, 0x1000, {0x90, 0x90}, 0, 0};
    const auto file = buildElf(ByteOrder::Big, {text}, {1}, 0x1000);
    const auto outcome = load(file.bytes);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(database.files.empty());
    EXPECT_EQ(services.blocks.size(), 1u);
}

// Each case damages one field of the sample program and names the error the
// load must fail with; none may crash or read outside the file.
TEST_F(ElfReaderTest, CorruptedFilesFailCleanly) {
    struct Case {
        const char* what;
        std::function<void(BuiltFile&, Bytes&)> damage;
        std::int32_t error;
        // Null where the number alone is checked; otherwise the whole message must match,
        // including the offset it names.
        const char* text = nullptr;
    };
    // Positions of the sections in the sample program's section table, used to index both
    // sectionHeaderAt and sectionDataAt. They must follow the order in which sampleProgram lays
    // its sections out, or a case damages the wrong section.
    enum { kAbbrev = 4, kInfo = 5, kLine = 6, kStr = 7, kSymtab = 8, kStrtab = 9 };
    // An ELF32 section header is a row of 32-bit words: 0 is the name, 4 the file offset, 5 the
    // size, 9 the entry size. Field 4 thus lies 16 bytes into the header.
    auto hdr = [](BuiltFile& f, int section, int field) { return f.sectionHeaderAt[section] + 4u * field; };
    // Takes the file's bytes through the scratch builder and back, so that the value is written in
    // the builder's byte order, which has to be that of the sample.
    auto put32 = [](BuiltFile& f, Bytes& b, std::size_t at, std::uint32_t v) {
        b.data = f.bytes;
        b.put32(at, v);
        f.bytes = b.data;
    };
    // Damage to the ELF header gives 1554, to section and segment tables or symbols 1557, to the
    // contents of the DWARF sections 1552. The byte offsets depend on the sample's exact layout:
    // .debug_info + 11 is the first entry's abbreviation code, which is why the message names 0xb,
    // and .debug_line + 13 is the line range, a divisor that must not be 0. The lambdas refer to
    // hdr and put32 by reference, so both must outlive this array.
    const Case cases[] = {
        {"magic", [](BuiltFile& f, Bytes&) { f.bytes[1] = 'e'; }, 1554},
        {"header size", [](BuiltFile& f, Bytes&) { f.bytes[40] = 53; }, 1554},
        {"header only", [](BuiltFile& f, Bytes&) { f.bytes.resize(51); }, 1554},
        {"section table beyond the file", [&](BuiltFile& f, Bytes& b) { put32(f, b, 32, 0xFFFFFF00); }, 1557},
        {"section count too large", [](BuiltFile& f, Bytes&) { f.bytes[48] = 0xFF; f.bytes[49] = 0x7F; }, 1557},
        {"section offset beyond the file", [&](BuiltFile& f, Bytes& b) { put32(f, b, hdr(f, kInfo, 4), 0xFFFFFFF0); }, 1557},
        {"section size lying", [&](BuiltFile& f, Bytes& b) { put32(f, b, hdr(f, kLine, 5), 0xFFFFFFF0); }, 1557},
        {"section name outside its table", [&](BuiltFile& f, Bytes& b) { put32(f, b, hdr(f, 1, 0), 0x10000); }, 1557},
        {"symbol entry size 0", [&](BuiltFile& f, Bytes& b) { put32(f, b, hdr(f, kSymtab, 9), 0); }, 1557},
        {"symbol name outside .strtab", [&](BuiltFile& f, Bytes& b) { put32(f, b, f.sectionDataAt[kSymtab] + 16, 0x9999); }, 1557},
        {"segment beyond the file", [&](BuiltFile& f, Bytes& b) { put32(f, b, f.programHeaderAt + 16, 0x7FFFFFF0); }, 1557},
        {"abbreviation code not in the table", [](BuiltFile& f, Bytes&) { f.bytes[f.sectionDataAt[kInfo] + 11] = 9; }, 1552,
         "Failed to get the DW_AT code in the offset [0xb]."},
        {"abbreviation list ends in (0, 5)", [](BuiltFile& f, Bytes&) { f.bytes[f.sectionDataAt[kAbbrev] + 14] = 5; }, 1552,
         "unexpected end of the abbrev information."},
        {"unsupported form in an unknown tag", [](BuiltFile& f, Bytes&) { f.bytes[f.sectionDataAt[kAbbrev] + 30] = 0x07; }, 1552,
         "Failed to get the DW_AT code in the offset [0x45]."},
        {"strp beyond .debug_str", [&](BuiltFile& f, Bytes& b) { put32(f, b, f.sectionDataAt[kInfo] + 25, 0x1000); }, 1552,
         "Failed to get the DW_AT code in the offset [0x1d]."},
        {"reference outside .debug_info", [](BuiltFile& f, Bytes&) { f.bytes[f.sectionDataAt[kAbbrev] + 30] = 0x11; f.bytes[f.sectionDataAt[kInfo] + 69] = 0xF0; }, 1552,
         "Failed to get the DW_AT code in the offset [0x46]."},
        {"compile unit nested in a function", [](BuiltFile& f, Bytes&) { f.bytes[f.sectionDataAt[kAbbrev] + 16] = 0x11; }, 1552,
         "Compile unit inside another entry in the offset [0x36]."},
        {"line version 4", [](BuiltFile& f, Bytes&) { f.bytes[f.sectionDataAt[kLine] + 4] = 4; }, 1552,
         "Failed to read the line information in the offset [0x4]."},
        {"line length beyond the section", [&](BuiltFile& f, Bytes& b) { put32(f, b, f.sectionDataAt[kLine], 0x10000); }, 1552,
         "Failed to read the line information in the offset [0x0]."},
        {"line range 0", [](BuiltFile& f, Bytes&) { f.bytes[f.sectionDataAt[kLine] + 13] = 0; }, 1552,
         "Failed to read the line information in the offset [0xf]."},
        {"line program beyond .debug_line", [&](BuiltFile& f, Bytes& b) { put32(f, b, f.sectionDataAt[kInfo] + 37, 0x5000); }, 1552,
         "Failed to read the line information in the offset [0x5000]."},
        {"info cut inside an entry", [&](BuiltFile& f, Bytes& b) { put32(f, b, hdr(f, kInfo, 5), 20); }, 1552},
        {"string table without terminator", [&](BuiltFile& f, Bytes& b) { put32(f, b, hdr(f, kStr, 5), 3); }, 1552},
        {"abbreviations cut", [&](BuiltFile& f, Bytes& b) { put32(f, b, hdr(f, kAbbrev, 5), 5); }, 1552},
        {"strtab missing", [&](BuiltFile& f, Bytes& b) { put32(f, b, hdr(f, kStrtab, 0), 0); }, 1557},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have stopped halfway through filling the tables, so each case
        // starts from empty ones.
        TearDown();
        SetUp();
        services = {};
        database = {};
        // Built anew each time because the damage is done in place; otherwise the faults of
        // earlier cases would add up.
        BuiltFile file = sampleProgram(ByteOrder::Little);
        Bytes scratch(ByteOrder::Little);
        c.damage(file, scratch);
        const auto outcome = load(file.bytes);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, c.error) << outcome.text;
        if (c.text) {
            EXPECT_EQ(outcome.text, c.text);
        }
    }
}

}  // namespace
}  // namespace qel::test
