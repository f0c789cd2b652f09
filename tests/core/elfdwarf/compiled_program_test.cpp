// The readers against a program built by the system compiler, checked
// against what readelf and objdump say about the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "elf_fixture.h"
#include "load_helpers.h"

namespace qel::test {
namespace {

// Holds the compiled fixture program in memory, so that a test can load it whole or load an
// altered copy, and starts each test with fresh tables and recorders.
class CompiledProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = fixtureProgram();
        // FAIL is fatal here, so gtest does not run the test body, and the tests can dereference
        // program without checking it.
        if (!program) FAIL() << "no 32-bit C compiler here";
        bytes = readFileBytes(*program);
        reset();
    }
    void TearDown() override {
        core::SYMTAB_Clear();
        core::SRCLINE_Clear();
    }
    // The symbol and line tables are global and outlive a load, so they are cleared and set up
    // again here. The recorders are replaced with them; otherwise a second load in the same test
    // would add to what the first one recorded.
    void reset() {
        core::SYMTAB_Clear();
        core::SRCLINE_Clear();
        ASSERT_EQ(core::SRCLINE_Init(), 1);
        ASSERT_EQ(core::SYMTAB_Init(), 1);
        core::SYMTAB_SetObjectLocalMode(0);
        services = {};
        database = {};
    }

    std::optional<std::filesystem::path> program;
    std::vector<std::uint8_t> bytes;
    RecordingServices services;
    RecordingDatabase database;
};

TEST_F(CompiledProgramTest, SymbolsAndSectionsAreThoseReadelfLists) {
    const auto outcome = loadBytes(bytes, services, database);
    ASSERT_TRUE(outcome.ok) << outcome.error << " " << outcome.text;

    const auto sections = toolSections(*program);
    ASSERT_FALSE(sections.empty());
    std::set<SectionEntry> expectedSections;
    for (const ToolSection& s : sections) {
        // The letters are appended in the fixed order w, a, x because the entries are compared as
        // text: flags "AX" give "ax" and "WA" gives "wa". A section with none of the three flags
        // is not expected to be registered.
        std::string attributes;
        if (s.flags.find('W') != std::string::npos) attributes += 'w';
        if (s.flags.find('A') != std::string::npos) attributes += 'a';
        if (s.flags.find('X') != std::string::npos) attributes += 'x';
        if (!attributes.empty()) expectedSections.insert({s.name, s.address, s.size, attributes});
    }
    // The position in this list is the section header index. Index 0 is ELF's null section, so the
    // first real section, .text, is at 1.
    EXPECT_TRUE(expectedSections.count({".text", 0x10000, sections[1].size, "ax"}));
    EXPECT_EQ(registeredSections(), expectedSections);

    // Multisets keep duplicates, so two symbols with the same name and value must also be found
    // twice in the tables.
    std::multiset<NamedValue> globalLabels, localLabels, globalSyms, localSyms;
    for (const ToolSymbol& s : toolSymbols(*program)) {
        const bool global = s.binding == "GLOBAL";
        // A function is expected among the global labels whatever its binding, static functions
        // included; the other kinds are split by binding.
        if (s.type == "FUNC") {
            globalLabels.emplace(s.name, s.value);
        } else if (s.type == "OBJECT") {
            (global ? globalLabels : localLabels).emplace(s.name, s.value);
        } else if (s.type == "NOTYPE" && s.section == "ABS") {
            (global ? globalSyms : localSyms).emplace(s.name, s.value);
        } else if (s.type == "NOTYPE" && s.section != "UND") {
            // The section column is a number in this branch and indexes the section list directly.
            // Symbols in sections that take no memory at run time are not expected in any table.
            const auto index = std::stoul(s.section);
            if (sections.at(index).flags.find('A') != std::string::npos)
                (global ? globalLabels : localLabels).emplace(s.name, s.value);
        }
    }
    // The file statics of the same name in both units are both kept.
    EXPECT_EQ(std::count_if(localLabels.begin(), localLabels.end(),
                            [](const NamedValue& v) { return std::get<0>(v) == "same_name"; }),
              2);
    // Comparing whole tables, not single lookups, also catches entries that should not be there.
    EXPECT_EQ(enumerate(core::SYMTAB_GetGlobalLabel), globalLabels);
    EXPECT_EQ(enumerate(core::SYMTAB_GetLocalLabel), localLabels);
    EXPECT_EQ(enumerate(core::SYMTAB_GetGlobalSym), globalSyms);
    EXPECT_EQ(enumerate(core::SYMTAB_GetLocalSym), localSyms);
}

TEST_F(CompiledProgramTest, EveryStatementRowOfObjdumpIsInTheLineTables) {
    const auto outcome = loadBytes(bytes, services, database);
    ASSERT_TRUE(outcome.ok) << outcome.error << " " << outcome.text;
    const auto rows = toolLines(*program);
    // Guards against an empty or nearly empty listing, with which the loop below would prove
    // nothing.
    ASSERT_GT(rows.size(), 10u);
    std::map<std::uint32_t, std::set<std::uint32_t>> linesAt;
    for (const ToolLine& r : rows) linesAt[r.address].insert(r.line);
    for (const ToolLine& r : rows) {
        std::string file;
        const auto line = lineAt(r.address, &file);
        ASSERT_TRUE(line.has_value()) << std::hex << r.address;
        EXPECT_TRUE(linesAt[r.address].count(*line)) << std::hex << r.address << " " << std::dec << *line;
        // Only the end of the name is compared, so the recorded name may have a folder in front.
        EXPECT_TRUE(file.ends_with(r.file)) << file << " " << r.file;
    }
}

TEST_F(CompiledProgramTest, EachUnitOpensItsFileScopeAndClosesEveryScope) {
    const auto outcome = loadBytes(bytes, services, database);
    ASSERT_TRUE(outcome.ok) << outcome.error << " " << outcome.text;
    // The units come in the order main.c, other.c. The 11 checked below is the size of a DWARF 2
    // unit header: 4 bytes of length, 2 of version, 4 of abbreviation offset and 1 of address
    // size.
    ASSERT_EQ(database.files.size(), 2u);
    EXPECT_TRUE(database.files[0].name.ends_with("main.c"));
    EXPECT_TRUE(database.files[1].name.ends_with("other.c"));
    // The first unit's entry follows its 11-byte header.
    EXPECT_EQ(database.files[0].unitId, 11u);
    EXPECT_EQ(database.files[0].low, 0x10000u);
    // Each unit names its one source, with the folder the compiler gave it.
    ASSERT_EQ(database.files[0].sources.size(), 1u);
    ASSERT_EQ(database.files[1].sources.size(), 1u);
    EXPECT_TRUE(database.files[0].sources[0].ends_with("main.c")) << database.files[0].sources[0];
    EXPECT_TRUE(database.files[1].sources[0].ends_with("other.c")) << database.files[1].sources[0];
    // The for loop and the braces of run() are lexical blocks.
    EXPECT_GE(database.subScopes.size(), 2u);
    // Both counts are needed: one shows a scope left open, the other an end that had no scope to
    // close.
    EXPECT_EQ(database.open, 0u);
    EXPECT_EQ(database.endsWithoutScope, 0u);
    // The entry point is that of _start.
    std::uint32_t start = 0;
    ASSERT_EQ(core::SYMTAB_SymToValPreferLabel("_start", &start), 1);
    EXPECT_EQ(services.entry, start);
}

// Every debugging section cut short at many lengths, and the file cut at
// many points: each load ends in success or a CLoadError, never a crash.
TEST_F(CompiledProgramTest, ShortenedSectionsAndTruncatedFilesFailCleanly) {
    const auto sections = toolSections(*program);
    // Each name is kept with its section header index, which is needed below to find the header to
    // alter. The "tab" ending takes in the symbol and string tables.
    const auto fileSections = [&] {
        std::vector<std::pair<std::size_t, std::string>> out;
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (sections[i].name.starts_with(".debug") || sections[i].name.ends_with("tab"))
                out.emplace_back(i, sections[i].name);
        return out;
    }();
    ASSERT_FALSE(fileSections.empty());
    // The section header table sits at e_shoff (little-endian here).
    const std::uint32_t shoff = bytes[32] | bytes[33] << 8 | bytes[34] << 16 | bytes[35] << 24;
    int failures = 0;
    for (const auto& [index, name] : fileSections) {
        // A 32-bit section header is 40 bytes with its size field at byte 20, so for index 3 the
        // field is at shoff + 140.
        const std::size_t sizeAt = shoff + 40 * index + 20;
        const std::uint32_t size = sections[index].size;
        // The step gives about a hundred cuts for a large section and every length for a small
        // one: size 970 steps by 10, size 50 by 1.
        for (std::uint32_t cut = 0; cut < size; cut += std::max<std::uint32_t>(1, size / 97)) {
            auto damaged = bytes;
            // Only the size in the header changes, written low byte first (0x1234 becomes 34 12 00
            // 00). The section's contents stay where they are.
            for (int k = 0; k < 4; ++k) damaged[sizeAt + k] = static_cast<std::uint8_t>(cut >> (8 * k));
            reset();
            const auto outcome = loadBytes(damaged, services, database);
            // A shortened section may still load, so success is accepted; the count checked after
            // the loop shows that some cuts were noticed.
            if (!outcome.ok) {
                ++failures;
                EXPECT_TRUE(outcome.error >= 1550 && outcome.error <= 1585) << name << " " << cut;
            }
        }
    }
    EXPECT_GT(failures, 0);
    // Begins with an empty file. Unlike a shortened section, each shortened file must be refused,
    // and with one of two codes.
    for (std::size_t length = 0; length < bytes.size(); length += 37) {
        reset();
        const auto outcome = loadBytes(std::span(bytes).first(length), services, database);
        EXPECT_FALSE(outcome.ok) << length;
        EXPECT_TRUE(outcome.error == 1554 || outcome.error == 1557) << length << " " << outcome.error;
    }
}

}  // namespace
}  // namespace qel::test
