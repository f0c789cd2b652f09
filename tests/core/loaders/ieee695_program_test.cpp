// Whole programs through LOAD_File: a two-module IEEE-695 file whose
// records straddle the reader's 4096-byte window, and assembler sets with
// their symbol, HEX and IEEE-695 siblings.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/api/load.h"
#include "core/loaders/load_dispatch.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "asmsym_builder.h"
#include "ieee695_load_fixture.h"

namespace qel::core::loaders::test {
namespace {

using Events = std::vector<std::intptr_t>;

// What the writer wrote for the two-module program, by the positions it
// reported.
struct TwoModules {
    Ieee695File file;
    // The ids are positions within the debug part, and the database uses the same numbers as keys,
    // so a test can look up an object by what the writer returned.
    std::uint32_t unitA, unitB, mainId, countId, helperId, localId, memberId;
    std::vector<std::uint8_t> code;
};

// `large`: a type name long enough to carry the debug part across the
// reader's window, and code that needs several blocks.
TwoModules twoModules(bool large = true) {
    TwoModules p;
    Ieee695File& f = p.file;
    f.environment.created();
    f.environment.comment("module");
    f.sections.section(1, "AS", 'P', "code");
    f.sections.size(1, 0x2000);
    f.sections.base(1, 0x10000);
    // No debug block refers to section 2, so it never reaches the section table; the test on this
    // program expects one section, not two.
    f.sections.section(2, "AS", 'D', "data");
    f.externals.external("main", 0, 0x10000);
    f.externals.external("count", 17, 0x20000);

    Ieee695Debug& d = f.debug;
    // Module a: a long type name first, so that what follows lies across
    // the 4096-byte window of the part.
    p.unitA = d.typeBlock("a.c");
    d.nn(std::string(large ? 4080 : 8, 'T'), 0x20);
    // The structure is 4 bytes long and has two members of type 0x10 at offsets 0 and 2. Members
    // take type numbers too, which matters for the numbering of module b.
    d.ty(0x100, 'S');
    d.number(4);
    p.memberId = d.member("low", 0x10, 0);
    d.member("high", 0x10, 2);
    d.nn("pointer");
    d.ty(0x101, 'P');
    d.number(0x100);
    // Function type used by main. Its fourth number, 0x10, is what main must report as its return
    // type.
    d.ty(0x102, 'x');
    for (int i = 0; i < 3; ++i) d.number(0);
    d.number(0x10);
    d.number(0);
    d.number(0);
    d.end();
    d.moduleBlock("a.c");
    d.nn("count");
    // The global has attribute 8 and gets its address from the value record that follows. The
    // local i below has attribute 1 and carries a plain number, 2, in place of an address.
    d.atn(0x20, 0x101, 8);
    p.countId = d.asn(0x20, 0x20000);
    p.mainId = d.functionBlock(4, "main", 0x102, 0x10000);
    d.nn("i");
    d.atn(0x21, 0x10, 1);
    p.localId = d.number(2);
    // The end address is the last one inside the function: main covers 0x10000 to 0x1003F and
    // helper starts at 0x10040. The next end closes the module block around it.
    d.end(0x1003F);
    d.end();
    d.lineBlock("//c/src/a.c");
    for (std::uint32_t line = 1; line <= 40; ++line) {
        d.lineNumber(line);
        d.lineAddress(0x10000 + line);
    }
    d.end();
    // Module b: its TY 0x100 comes after module a's three TY records and two members.
    p.unitB = d.typeBlock("b.c");
    d.nn("word");
    // Type numbers start again at 0x100 in each module, so the loader has to move this one out of
    // the way: 0x100 plus three types plus two members gives 0x105.
    d.ty(0x100, 'T');
    d.number(0x11);
    d.end();
    d.moduleBlock("b.c");
    p.helperId = d.functionBlock(4, "helper", 0, 0x10040);
    d.end(0x1007F);
    d.end();
    d.lineBlock("b.c");
    d.lineNumber(7);
    d.lineAddress(0x10040);
    d.end();
    // This block puts section 1 into the section table, with crt0 as its object and its own size
    // of 0x80, not the 0x2000 given in the section part.
    d.asmModule("crt0");
    d.moduleSection(1, 1, 0x10000, 0x80);
    d.end();

    p.code.resize(large ? 5000 : 40);
    // Because 13 is odd the pattern repeats only after 256 bytes, so code displaced by fewer bytes
    // than that does not compare equal.
    for (std::size_t i = 0; i < p.code.size(); ++i) p.code[i] = static_cast<std::uint8_t>(i * 13 + 1);
    f.data.currentSection(1);
    f.data.address(0x10000);
    // The code is split into 3000 and 2000 bytes for the large program, 24 and 16 for the small
    // one. The second load record has no address of its own and must continue where the first
    // ended.
    const auto half = p.code.begin() + static_cast<std::ptrdiff_t>(p.code.size() * 3 / 5);
    f.data.load(std::vector<std::uint8_t>(p.code.begin(), half));
    f.data.load(std::vector<std::uint8_t>(half, p.code.end()));
    return p;
}

using ProgramLoad = Ieee695LoadTest;

TEST_F(ProgramLoad, TwoModuleProgramEqualsWhatTheWriterWrote) {
    TwoModules p = twoModules();
    ASSERT_EQ(loadIeee(p.file, 4), 1) << error() << " " << errorText();
    // Guards the test's premise: main's record has to start beyond file position 4096. If the long
    // type name shrank, the window would no longer be crossed and the checks below would prove
    // less.
    ASSERT_GT(p.file.partOffset(4) + p.mainId, 4096u);
    // A good load leaves exactly these two events, in this order. The failed additional loads
    // further down add 1009.
    EXPECT_EQ(takeEvents(), (Events{1034, 1010}));
    EXPECT_EQ(target_->memory, bytesAt(0x10000, p.code));

    std::uint32_t unit = 0;
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("a.c", &unit), 1);
    EXPECT_EQ(unit, p.unitA);
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("b.c", &unit), 1);
    EXPECT_EQ(unit, p.unitB);

    const CVType* pair = RefDebugInfo::ID2Type(0x100);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(std::string(pair->GetName()), std::string(4080, 'T'));
    EXPECT_EQ(RefDebugInfo::ID2Type(0x101)->GetRefType(), 0x100u);
    // A member is stored as a variable whose parent is the structure's type number.
    EXPECT_EQ(RefDebugInfo::ID2Vari(p.memberId)->GetParentType(), 0x100u);
    ASSERT_NE(RefDebugInfo::ID2Type(0x105), nullptr);
    EXPECT_STREQ(RefDebugInfo::ID2Type(0x105)->GetName(), "word");

    const CVFunction* main = RefDebugInfo::ID2Func(p.mainId);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetLowAddr(), 0x10000u);
    EXPECT_EQ(main->GetHighAddr(), 0x1003Fu);
    EXPECT_EQ(main->GetReturnType(), 0x10u);
    const CVFunction* helper = RefDebugInfo::ID2Func(p.helperId);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetLowAddr(), 0x10040u);
    const CVVariable* count = RefDebugInfo::ID2Vari(p.countId);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetType(), 0x101u);
    EXPECT_EQ(count->GetLocation()->front()->GetOperand1(), 0x20000u);
    EXPECT_NE(RefDebugInfo::Name2Vari("count", kScopeGlobal), nullptr);
    // Local lookups depend on the current scope, so this has to come before the search for i.
    // 0x10004 lies inside main.
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x10004));
    EXPECT_EQ(RefDebugInfo::GetCurrentFunc(), main);
    const CVVariable* i = RefDebugInfo::Name2Vari("i", kScopeLocal);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i, RefDebugInfo::ID2Vari(p.localId));
    EXPECT_EQ(i->GetLocation()->front()->GetOp(), 0x91u);

    std::uint16_t line = 0;
    const char* file = nullptr;
    ASSERT_EQ(LOAD_AddrToLine(0x10028, &line, &file), 1);
    EXPECT_EQ(line, 40);
    ASSERT_EQ(LOAD_AddrToLine(0x10040, &line, &file), 1);
    EXPECT_EQ(line, 7);

    std::uint32_t value = 0;
    EXPECT_EQ(LOAD_SymToVal(0, "main", &value), 1);
    EXPECT_EQ(value, 0x10000u);
    ASSERT_EQ(sectionCount(), 1);
    const char *name = nullptr, *attributes = nullptr, *object = nullptr;
    std::uint32_t start = 0, size = 0;
    ASSERT_EQ(SYMTAB_GetSection(0, &name, &start, &size, &attributes, &object), 1);
    EXPECT_STREQ(name, "code");
    EXPECT_STREQ(object, "crt0");
    EXPECT_EQ(size, 0x80u);
}

TEST_F(ProgramLoad, SymbolsOnlyLoadDownloadsNothing) {
    TwoModules p = twoModules();
    // The file is the same as in the test above, data part included; only kind 5 in place of 4
    // keeps the code out of the target.
    ASSERT_EQ(loadIeee(p.file, 5), 1) << error() << " " << errorText();
    EXPECT_TRUE(target_->memory.empty());
    EXPECT_NE(RefDebugInfo::ID2Func(p.mainId), nullptr);
}

// Every truncation of the program either ends at a point where the file
// may end or fails with the header's or a part's error; the tables are then
// as the clean-up leaves them, and a good load afterwards equals a fresh one.
TEST_F(ProgramLoad, TruncationAtEveryByteEndsCleanly) {
    // The small variant matters here, as the loop writes and loads a file once for every byte of
    // the program.
    TwoModules p = twoModules(false);
    const std::vector<std::uint8_t> whole = p.file.build();
    int failed = 0;
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        // A cut that still loads may download code, so memory is cleared each round to make the
        // check below speak for the current cut alone.
        target_->memory.clear();
        // Some cuts are valid files, for example one that ends right after the header's AD record.
        if (loadIeee(cut, 4) == 1) continue;
        ++failed;
        ASSERT_TRUE(error() == 1554 || error() == 1552) << length << ": " << error();
        ASSERT_TRUE(tablesEmpty()) << length;
        ASSERT_TRUE(target_->memory.empty()) << length;
    }
    // Keeps the test from passing because most cuts were accepted: for a file of 400 bytes, more
    // than 300 lengths would have to fail.
    EXPECT_GT(failed, static_cast<int>(whole.size()) * 3 / 4);
    target_->memory.clear();
    ASSERT_EQ(loadIeee(whole, 4), 1) << errorText();
    EXPECT_NE(RefDebugInfo::ID2Func(p.mainId), nullptr);
    // Module b's type lands on 0x105 again only if the failed loads left no type numbers behind to
    // shift it further.
    EXPECT_EQ(RefDebugInfo::ID2Type(0x105)->GetRefType(), 0x11u);
    EXPECT_EQ(target_->memory, bytesAt(0x10000, p.code));
}

// ---- assembler sets ----

std::string hexRecord(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data) {
    std::string line = ":";
    char piece[16];
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(piece, sizeof piece, "%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    line += piece;
    for (const std::uint8_t b : data) {
        std::snprintf(piece, sizeof piece, "%02X", b);
        line += piece;
        sum += b;
    }
    // The outer mask is for a sum whose low byte is 0, where 0x100 would otherwise print as three
    // digits.
    std::snprintf(piece, sizeof piece, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + piece + "\n";
}

class AssemblerSetLoad : public Ieee695LoadTest {
protected:
    // The set "prog": symbol file, HEX file and, when asked, the IEEE-695
    // file, each with the extension as given.
    void writeSet(bool withIe, const std::string& symExt = "sym", const std::string& hexExt = "hex") {
        AsmSymBuilder sym;
        sym.global("LABEL", {"start 1000"})
            .func("1", "init", "0", "0", "10")
            .source("1", "init.s", {"3 0", "4 4"})
            .section({"0 code m.obj REL CODE 1000 100"});
        sym.write(folder_.path("prog." + symExt));
        writeText(folder_.path("prog." + hexExt), hexRecord(0, 0x1000, {1, 2, 3, 4}) + hexRecord(1, 0, {}));
        if (withIe) {
            Ieee695File ie;
            ie.externals.external("fromIe", 0, 0x55);  // never read: cross type 5
            // The lambda runs at once, since the function's id is known only while the debug part
            // is being written, and the file is built after it.
            ieFunction_ = [&] {
                ie.debug.moduleBlock("m");
                const std::uint32_t id = ie.debug.functionBlock(4, "cmain", 0, 0x1020);
                ie.debug.end(0x102F);
                ie.debug.end();
                return id;
            }();
            ieUnit_ = 0;
            writeBytes(folder_.path("prog.ie"), ie.build());
        }
        // The file named in the load call stays empty: it only supplies the folder and base name
        // by which its siblings are found.
        writeText(folder_.path("prog.a30"), "");
    }

    int loadSet(std::int32_t kind, std::int32_t crossType) {
        return LOAD_File(folder_.path("prog.a30").c_str(), "", kind, 8, crossType, nullptr, 0, "", "Qelvar");
    }

    // Set only when the IEEE-695 file is written; until then it is 0.
    std::uint32_t ieFunction_ = 0;
    std::uint32_t ieUnit_ = 0;
};

TEST_F(AssemblerSetLoad, CrossType5TakesDebugInformationFromTheIeeeFile) {
    writeSet(true);
    ASSERT_EQ(loadSet(4, 5), 1) << error() << " " << errorText();
    EXPECT_EQ(target_->memory, bytesAt(0x1000, {1, 2, 3, 4}));
    EXPECT_NE(RefDebugInfo::ID2Func(ieFunction_), nullptr);
    EXPECT_EQ(RefDebugInfo::Name2Func("init", kScopeGlobal), nullptr);
    std::uint32_t value = 0;
    EXPECT_TRUE(globalLabel("start", value));
    EXPECT_FALSE(globalLabel("fromIe", value));
    std::uint32_t address = 0;
    EXPECT_EQ(SRCLINE_LineToAddr("init.s", 4, &address), 1);
    EXPECT_EQ(address, 0x1004u);
}

TEST_F(AssemblerSetLoad, OtherCrossTypesOrNoIeeeFileTakeEverythingFromTheSymbolFile) {
    for (const auto& [withIe, crossType] : {std::pair{true, -1}, std::pair{false, 5}, std::pair{false, 1}}) {
        writeSet(withIe);
        // All passes share one folder, so the prog.ie written in the first pass has to go before
        // the passes that expect none.
        if (!withIe) std::remove(folder_.path("prog.ie").c_str());
        ASSERT_EQ(loadSet(4, crossType), 1) << error() << " " << errorText();
        EXPECT_EQ(RefDebugInfo::Name2Func("cmain", kScopeGlobal), nullptr);
        // Cross type 5 alone keeps the symbol file's functions out, even with no prog.ie to
        // replace them: that pass ends with neither cmain nor init, yet the code is still
        // downloaded.
        EXPECT_EQ(RefDebugInfo::Name2Func("init", kScopeGlobal) != nullptr, crossType != 5);
        EXPECT_EQ(target_->memory, bytesAt(0x1000, {1, 2, 3, 4}));
        target_->memory.clear();
    }
}

TEST_F(AssemblerSetLoad, SymbolsOnlyReadsNoHexFile) {
    writeSet(false);
    // The same broken HEX file serves both loads: kind 5 succeeds because it never opens it, kind
    // 4 fails on it with 1554.
    writeText(folder_.path("prog.hex"), ":broken\n");
    EXPECT_EQ(loadSet(5, -1), 1) << error() << " " << errorText();
    EXPECT_EQ(loadSet(4, -1), 0);
    EXPECT_EQ(error(), 1554u);
}

TEST_F(AssemblerSetLoad, SiblingsAreFoundWithTheirExtensionInAnyCase) {
    writeSet(false, "SYM", "Hex");
    ASSERT_EQ(loadSet(4, -1), 1) << error() << " " << errorText();
    EXPECT_EQ(target_->memory, bytesAt(0x1000, {1, 2, 3, 4}));
    const loaders::AssemblerSet set = assemblerSetOf(folder_.path("prog.a30"));
    EXPECT_EQ(set.symbols, folder_.path("prog.SYM"));
    EXPECT_EQ(set.hex, folder_.path("prog.Hex"));
    // No IEEE-695 file was written here, so the path falls back to the lower-case extension
    // without saying that the file exists.
    EXPECT_EQ(set.ieee, folder_.path("prog.ie"));
}

TEST_F(AssemblerSetLoad, MissingSymbolFileFailsWith1551) {
    writeText(folder_.path("prog.a30"), "");
    EXPECT_EQ(loadSet(4, -1), 0);
    EXPECT_EQ(error(), 1551u);
    EXPECT_TRUE(tablesEmpty());
}

// The symbol file's scope would take key + 1 as its unit id; when the IEEE
// file's part used that id for a unit, the symbol file's scope takes
// another and both keep their names.
TEST_F(AssemblerSetLoad, SymbolFileScopeNeverTakesAUnitIdOfTheIeeeFile) {
    Ieee695File ie;
    const std::uint32_t unit = ie.debug.moduleBlock("cmod");
    ie.debug.nn("v");
    ie.debug.atn(0x20, 0x10, 3);
    ie.debug.number(0);
    ie.debug.asn(0x20, 0x100);
    ie.debug.functionBlock(4, "cf", 0, 0x2000);
    ie.debug.end(0x20FF);
    ie.debug.end();
    writeBytes(folder_.path("prog.ie"), ie.build());
    char key[16];
    // The key is the unit's id minus 1, in hexadecimal, so that key + 1 hits an id already taken:
    // a unit at 0x30 would give the key 2F.
    std::snprintf(key, sizeof key, "%X", unit - 1);
    AsmSymBuilder sym;
    sym.func("1", "f", key, "0", "10")
        .source("1", "s.s", {"1 0"})
        .section({std::string(key) + " code asm.obj ABS CODE 1000 10"});
    sym.write(folder_.path("prog.sym"));
    writeText(folder_.path("prog.a30"), "");
    ASSERT_EQ(loadSet(5, 5), 1) << error() << " " << errorText();
    std::uint32_t cmod = 0, asmUnit = 0;
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("cmod", &cmod), 1);
    EXPECT_EQ(cmod, unit);
    // The unit is named after the object file without its extension, asm for asm.obj.
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("asm", &asmUnit), 1);
    EXPECT_NE(asmUnit, unit);
    // 0x2004 lies inside cf, which makes cmod the current file. Finding v there shows that the
    // symbol file's scope did not take over the unit's contents.
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x2004));
    EXPECT_NE(RefDebugInfo::Name2Vari("v", kScopeFile), nullptr);
    const char* source = nullptr;
    ASSERT_EQ(RefDebugInfo::GetFirstSrcName(asmUnit, &source), 1);
    EXPECT_STREQ(source, "s.s");
}

// A program file read as additional data adds to the kept tables as it
// goes; its failure leaves them empty, as after any failed program load.
TEST_F(ProgramLoad, FailedAdditionalProgramFileEmptiesTheTables) {
    // The user symbol is set before the load and would survive a successful additional load, so
    // its absence afterwards shows that the whole table was emptied, not just the new entries.
    ASSERT_EQ(SYMTAB_AddUserSym("kept", 0x1234), 1);
    Ieee695File file;
    file.externals.external("added", 0, 0x10);
    // Externals come before the debug part, so the label is already in the table when the missing
    // end makes the load fail.
    file.debug.moduleBlock("m");  // cut: no end
    EXPECT_EQ(loadIeee(file, 8), 0);
    EXPECT_EQ(error(), 1552u);
    std::uint32_t value = 0;
    EXPECT_FALSE(globalLabel("added", value));
    EXPECT_EQ(LOAD_SymToVal(1, "kept", &value), 0);
    EXPECT_EQ(takeEvents(), (Events{1034, 1010, 1009}));
}

TEST_F(ProgramLoad, FailedAdditionalAssemblerSetEmptiesTheTables) {
    ASSERT_EQ(SYMTAB_AddUserSym("kept", 0x1234), 1);
    AsmSymBuilder sym;
    // The local label belongs to scope 7, but the section table is empty, so the load fails with
    // 1554 after the global label has been given.
    sym.global("LABEL", {"added 10"}).local("LABEL", "7", {"x 1"}).section({});
    sym.write(folder_.path("prog.sym"));
    writeText(folder_.path("prog.a30"), "");
    // The first 8 is the load kind, additional data, and the second is the file type of an
    // assembler set.
    EXPECT_EQ(LOAD_File(folder_.path("prog.a30").c_str(), "", 8, 8, -1, nullptr, 0, "", "Qelvar"), 0);
    EXPECT_EQ(error(), 1554u);
    std::uint32_t value = 0;
    EXPECT_FALSE(globalLabel("added", value));
    EXPECT_EQ(LOAD_SymToVal(1, "kept", &value), 0);
    EXPECT_EQ(takeEvents(), (Events{1034, 1010, 1009}));
}

}  // namespace
}  // namespace qel::core::loaders::test
