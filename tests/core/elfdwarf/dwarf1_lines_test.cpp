// DWARF 1.1 line tables, alone or with the source-file switches of
// .debug_srcinfo and the names of .debug_sfnames.
#include <optional>

#include "dwarf1_load.h"

namespace qel::test::dwarf1 {
namespace {

// What one compile unit of a test says about its lines. An empty optional leaves the attribute
// out, which differs from 0, since 0 is the offset of a real table or record.
struct Unit {
    Unit(std::string n, std::optional<std::uint32_t> s, std::optional<std::uint32_t> r = std::nullopt,
         std::string dir = "/cu")
        : name(std::move(n)), stmtList(s), srcInfo(r), compDir(std::move(dir)) {}
    std::string name;
    std::optional<std::uint32_t> stmtList;
    std::optional<std::uint32_t> srcInfo;
    std::string compDir;
    bool vendorSrcInfo = false;  // the record's offset under a vendor's attribute
};

// Writes the units one after another, each a parent whose only child is the null entry from
// close(), so the order of the list is the order in .debug.
std::vector<std::uint8_t> units(ByteOrder order, const std::vector<Unit>& list) {
    DebugWriter w(order);
    for (const Unit& u : list) {
        w.begin(tag::compile_unit);
        w.string(at::name, u.name).string(at::comp_dir, u.compDir);
        if (u.stmtList) w.data4(at::stmt_list, *u.stmtList);
        if (u.srcInfo) w.data4(u.vendorSrcInfo ? at::src_info_vendor : at::src_info, *u.srcInfo);
        w.parent();
        w.close();
    }
    return w.out.data;
}

class Dwarf1LinesTest : public Dwarf1Test {
protected:
    // A null pointer leaves its section out of the file, whereas .line is always present. The
    // bytes are taken from the writers at this call, so a test can still alter them up to then.
    LoadOutcome loadLines(ByteOrder order, const std::vector<Unit>& list, const LineWriter& line,
                          const SrcinfoWriter* srcinfo = nullptr, const Bytes* names = nullptr) {
        Dwarf1Parts parts;
        parts.debug = units(order, list);
        parts.line = line.out.data;
        parts.withSrcinfo = srcinfo != nullptr;
        parts.withSfnames = names != nullptr;
        if (srcinfo) parts.srcinfo = srcinfo->out.data;
        if (names) parts.sfnames = names->data;
        return load(order, parts);
    }
    // Units are numbered in the order they were listed; at() throws for a unit that was not
    // registered.
    std::vector<std::string> sources(std::size_t unit) const { return database.files.at(unit).sources; }
};

TEST_F(Dwarf1LinesTest, TablesEndByLengthOrLineZero) {
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        reset();
        LineWriter line(order);
        // A table without entries is just its 8-byte header, and its unit must still load and keep
        // its own name as source.
        const std::uint32_t empty = line.table(0x2000, {});
        const std::uint32_t cut = line.table(0x1000, {{12, 0xFFFF, 0x10}, {13, 0, 0x14}, {0, 0, 0}, {99, 0, 0x20}});
        ASSERT_TRUE(loadLines(order, {{"empty.c", empty}, {"cut.c", cut}}, line).ok);
        EXPECT_EQ(lineAt(0x1010), 12u);
        EXPECT_EQ(lineAt(0x1014), 13u);
        // The entry after line 0 is not read, although the length covers it.
        EXPECT_NE(lineAt(0x1020), 99u);
        EXPECT_EQ(sources(0), std::vector<std::string>{"empty.c"});
        EXPECT_EQ(sources(1), std::vector<std::string>{"cut.c"});
    }
}

TEST_F(Dwarf1LinesTest, EachUnitReadsItsOwnTableOrNone) {
    LineWriter line(ByteOrder::Big);
    // The first table ends at 18, and the filler up to 64 makes sure the second is found by its
    // offset: reading on from the first would run into 0xEE bytes.
    const std::uint32_t first = line.table(0x1000, {{1, 0, 0}});
    while (line.out.size() < 0x40) line.out.u8(0xEE);
    const std::uint32_t second = line.table(0x1100, {{2, 0, 0}});
    const std::uint32_t last = line.table(0x1200, {{3, 0, 0}});
    // The unit with the last table comes first: the units after it are read
    // all the same. Without AT_stmt_list, or with an offset outside .line,
    // a unit has no table, not the one at 0.
    ASSERT_TRUE(loadLines(ByteOrder::Big,
                          {{"last.c", last}, {"second.c", second}, {"none.c", std::nullopt}, {"out.c", 0x1000},
                           {"first.c", first}},
                          line)
                    .ok);
    std::string file;
    EXPECT_EQ(lineAt(0x1200, &file), 3u);
    EXPECT_EQ(file, "\\cu\\last.c");
    EXPECT_EQ(lineAt(0x1100, &file), 2u);
    EXPECT_EQ(file, "\\cu\\second.c");
    EXPECT_EQ(lineAt(0x1000, &file), 1u);
    EXPECT_EQ(file, "\\cu\\first.c");
    // The two units without a table are registered all the same.
    ASSERT_EQ(database.files.size(), 5u);
    EXPECT_EQ(sources(2), std::vector<std::string>{"none.c"});
}

// Offsets in a pair are relative: the line offset to the start of the unit's table, the name
// offset to the record's names base. A line offset of 8 is the first entry, right behind the
// header, and 18 the second.
TEST_F(Dwarf1LinesTest, SwitchesChooseFilesAndDirectories) {
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        reset();
        Bytes names(order);
        names.str("/usr/src/");
        // With its terminator the directory takes 10 bytes, so a.c lies at 10, h.h at 14, b.c at
        // 18 and x.h at 22.
        const auto a = static_cast<std::uint32_t>(names.size());
        names.str("a.c");
        const auto h = static_cast<std::uint32_t>(names.size());
        names.str("h.h");
        const auto second = static_cast<std::uint32_t>(names.size());
        names.str("b.c");
        names.str("x.h");

        LineWriter line(order);
        const std::uint32_t t1 = line.table(0x1000, {{1, 0, 0}, {2, 0, 4}, {3, 0, 8}});
        const std::uint32_t t2 = line.table(0x2000, {{7, 0, 0}, {8, 0, 4}});
        SrcinfoWriter srcinfo(order);
        // Unit 1: its directory is the first name; a.c at the first entry,
        // h.h from the second. Unit 2: its first name has an extension, so
        // the switches use its compilation directory; its first line comes
        // before any switch and belongs to the unit's own file.
        const std::uint32_t r1 = srcinfo.record(t1, 0, {{8, a - 0}, {18, h}});
        // The names base is 18, so the 4 in the pair leads to x.h at 22; b.c at the base itself is
        // the first name.
        const std::uint32_t r2 = srcinfo.record(t2, second, {{18, 4}});
        Unit two{"two.c", t2, r2, "/two"};
        // The record is then named by the vendor's attribute code instead of the usual one, and
        // must be found just the same.
        two.vendorSrcInfo = true;
        ASSERT_TRUE(loadLines(order, {{"one.c", t1, r1}, two}, line, &srcinfo, &names).ok);
        std::string file;
        EXPECT_EQ(lineAt(0x1000, &file), 1u);
        EXPECT_EQ(file, "\\usr\\src\\a.c");
        EXPECT_EQ(lineAt(0x1004, &file), 2u);
        EXPECT_EQ(file, "\\usr\\src\\h.h");
        EXPECT_EQ(lineAt(0x2000, &file), 7u);
        EXPECT_EQ(file, "\\two\\two.c");
        EXPECT_EQ(lineAt(0x2004, &file), 8u);
        EXPECT_EQ(file, "\\two\\x.h");
        // The first unit's own name is missing from its sources because a switch applies before
        // its first line; the second unit keeps two.c for the line ahead of its switch.
        EXPECT_EQ(sources(0), (std::vector<std::string>{"a.c", "h.h"}));
        EXPECT_EQ(sources(1), (std::vector<std::string>{"two.c", "x.h"}));
    }
}

TEST_F(Dwarf1LinesTest, LinesAndRecordsOutsideTheirSectionsFail) {
    const std::string longName(300, 'n');
    // Each case breaks one thing of a unit whose record and table are fine.
    const auto run = [&](const char* what, auto&& breakIt, std::int32_t error = 1552) {
        reset();
        Bytes names(ByteOrder::Big);
        names.str("/src/").str("a.c");
        LineWriter line(ByteOrder::Big);
        const std::uint32_t table = line.table(0x1000, {{1, 0, 0}});
        SrcinfoWriter srcinfo(ByteOrder::Big);
        // "/src/" takes 6 bytes with its terminator, so name offset 6 is a.c.
        const std::uint32_t record = srcinfo.record(table, 0, {{8, 6}});
        Unit unit{"u.c", table, record};
        // The change comes after all offsets are fixed and before the load, so a case can damage
        // the bytes or redirect the unit without disturbing the rest.
        breakIt(names, line, srcinfo, unit);
        const LoadOutcome out = loadLines(ByteOrder::Big, {unit}, line, &srcinfo, &names);
        EXPECT_EQ(out.error, error) << what;
        return out.text;
    };
    // The unbroken unit must load first; otherwise the failures below could not be put down to the
    // one thing each case breaks.
    EXPECT_EQ(run("nothing broken", [](Bytes&, LineWriter&, SrcinfoWriter&, Unit&) {}, 0), "");
    EXPECT_EQ(lineAt(0x1000), 1u);
    EXPECT_EQ(run("table length past .line", [](Bytes&, LineWriter& l, SrcinfoWriter&, Unit&) {
                  // The table and the section are 18 bytes long, so a length of 30 reaches past
                  // the end.
                  l.out.put32(0, 30);
              }),
              ".line");
    EXPECT_EQ(run("table header cut", [](Bytes&, LineWriter& l, SrcinfoWriter&, Unit& u) {
                  // Offset 14 is inside .line but leaves 4 bytes, half of the 8-byte header.
                  u.stmtList = static_cast<std::uint32_t>(l.out.size()) - 4;
              }),
              ".line");
    EXPECT_EQ(run("record cut", [](Bytes&, LineWriter&, SrcinfoWriter& s, Unit& u) {
                  // The record has 32 bytes: 20 of header, 8 for the pair and 4 for the end mark.
                  // Starting at 24 leaves 8, too few for a header.
                  u.srcInfo = static_cast<std::uint32_t>(s.out.size()) - 8;
              }),
              ".debug_srcinfo");
    EXPECT_EQ(run("pairs without their end", [](Bytes&, LineWriter&, SrcinfoWriter& s, Unit&) {
                  // Cutting the last 4 bytes removes the end mark, so the pairs run up to the end
                  // of the section.
                  s.out.data.resize(s.out.size() - 4);
              }),
              ".debug_srcinfo");
    EXPECT_EQ(run("name past .debug_sfnames", [](Bytes&, LineWriter&, SrcinfoWriter& s, Unit&) {
                  // Offset 24 holds the pair's name offset; the names take only 10 bytes, so 100
                  // is outside.
                  s.out.put32(24, 100);
              }),
              ".debug_sfnames");
    // The byte removed is the terminator of a.c, the last name in the section.
    EXPECT_EQ(run("name without its end", [](Bytes& n, LineWriter&, SrcinfoWriter&, Unit&) { n.data.pop_back(); }),
              ".debug_sfnames");
    EXPECT_EQ(run("name longer than 259", [&](Bytes& n, LineWriter&, SrcinfoWriter& s, Unit&) {
                  // The size is read before the long name is appended, so the pair points at its
                  // first character. The name is complete and inside the section; only its 300
                  // characters are too many.
                  s.out.put32(24, static_cast<std::uint32_t>(n.size()));
                  n.str(longName);
              }),
              "Failed to read the line information in the offset [0x8].");
}

// Both rounds load the same bytes with a reset in between, so anything the first load left behind
// that affects lines would show as a difference in the second.
TEST_F(Dwarf1LinesTest, ABigEndianTableReadTwiceGivesTheSameLines) {
    const Dwarf1Parts parts = dwarf1Program(ByteOrder::Big);
    const BuiltFile file = dwarf1Elf(ByteOrder::Big, parts);
    // An address without a line is kept as an empty optional, so that finding none is compared
    // too.
    std::vector<std::optional<std::uint32_t>> first;
    for (int round = 0; round < 2; ++round) {
        reset();
        ASSERT_TRUE(loadBytes(file.bytes, services, database, 1, kFileType).ok);
        std::vector<std::optional<std::uint32_t>> lines;
        for (std::uint32_t address : {0x1000u, 0x1020u, 0x1030u, 0x1050u, 0x10b0u}) lines.push_back(lineAt(address));
        if (round == 0) first = lines;
        else EXPECT_EQ(lines, first);
    }
    // Two rounds that found no lines would also be equal; this check ties the result to a real
    // line.
    EXPECT_EQ(first.front(), 10u);
}

}  // namespace
}  // namespace qel::test::dwarf1
