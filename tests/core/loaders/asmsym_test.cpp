// The assembler symbol file, loaded as the symbol file of an assembler set
// (file type 8) with no IEEE-695 and no HEX file beside it.
#include <gtest/gtest.h>

#include "core/api/load.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "asmsym_builder.h"
#include "ieee695_load_fixture.h"

namespace qel::core::loaders::test {
namespace {

// Places the text under test in prog.sym beside an empty prog.abs and loads the pair. LOAD_File()
// is given the path of prog.abs, so the symbol file has to keep its name and folder.
class SymbolFile : public Ieee695LoadTest {
protected:
    int loadSym(const AsmSymBuilder& sym, std::int32_t crossType = -1, bool crlf = false, bool endMark = false) {
        sym.write(folder_.path("prog.sym"), crlf, endMark);
        return LOAD_File(folder_.path("prog.abs").c_str(), "", 5, 8, crossType, nullptr, 0, "", "Qelvar");
    }
    // Takes raw text for input that is cut off or malformed at places the builder would complete.
    // The load arguments are those of loadSym() with its default cross type.
    int loadText(const std::string& text) {
        writeText(folder_.path("prog.sym"), text);
        return LOAD_File(folder_.path("prog.abs").c_str(), "", 5, 8, -1, nullptr, 0, "", "Qelvar");
    }

    void SetUp() override {
        Ieee695LoadTest::SetUp();
        writeText(folder_.path("prog.abs"), "");
    }

    // Returns the value of the n-th local label of an object, or 0xDEAD if the object or the label
    // is missing; no test here expects that number as a value. The object scope stays selected
    // afterwards, and a later SYMTAB_GetLocalBit() can rely on it.
    static std::uint32_t localLabel(const char* object, int n, std::string* name = nullptr) {
        if (SYMTAB_SetObjScope(object) != 1) return 0xDEAD;
        const char* found = nullptr;
        std::uint32_t value = 0;
        if (SYMTAB_GetLocalLabel(n, &found, &value) != 1) return 0xDEAD;
        if (name) *name = found;
        return value;
    }
};

// Values are read as hexadecimal, and a bit symbol gives its bit before its address. The empty
// line between start and loop does not end the block. The local, function and source blocks are
// there to show that they leave no trace.
TEST_F(SymbolFile, GlobalBlocksAloneEnterTheirSymbolsAndNothingElse) {
    AsmSymBuilder sym;
    sym.global("LABEL", {"start 8000", "", "loop 8010"})
        .global("symbol", {"SIZE 40"})
        .global("BIT SYMBOL", {"READY 5 1F00"})
        .local("LABEL", "0", {"dropped 10"})
        .func("1", "f", "0", "0", "20")
        .source("1", "a.s", {"1 0"});
    ASSERT_EQ(loadSym(sym), 1) << error() << " " << errorText();
    std::uint32_t value = 0, address = 0, bit = 0;
    EXPECT_TRUE(globalLabel("start", value) && value == 0x8000);
    EXPECT_TRUE(globalLabel("loop", value) && value == 0x8010);
    EXPECT_EQ(SYMTAB_SymToValPreferSym("SIZE", &value), 1);
    EXPECT_EQ(value, 0x40u);
    ASSERT_TRUE(bitSymbol("READY", address, bit));
    EXPECT_EQ(address, 0x1F00u);
    EXPECT_EQ(bit, 5u);
    // Without a SECTION block nothing collected is applied.
    EXPECT_EQ(SYMTAB_SetObjScope("obj"), 0);
    EXPECT_EQ(SRCLINE_IsEmpty(), 1);
    EXPECT_EQ(RefDebugInfo::ID2Func(1), nullptr);
}

// Two relocatable sections of one object and an absolute one of another,
// with locals, functions and sources of each.
AsmSymBuilder program() {
    // Section keys tie the blocks together: a local block or function names a key, a source names
    // a function and through it that function's key. Several entries are meant to be left out:
    // function none ends at 0, main.c is a C source, and unknown.s names function 9, which does
    // not exist.
    AsmSymBuilder sym;
    sym.local("label", "1", {"entry 10", "", "back 20"})
        .local("SYMBOL", "1", {"COUNT 3"})
        .local("BIT SYMBOL", "3", {"FLAG 5 1F00"})
        .local("LABEL", "2", {"table 4"})
        .func("1", "init", "1", "20", "40")
        .func("2", "none", "1", "50", "0")
        .func("3", "fixed", "3", "9000", "9010")
        .source("1", "init.s", {"10 20", "11 24"})
        .source("1", "more.s", {"7 30"})
        .source("3", "fixed.s", {"5 9000"})
        .source("1", "main.c", {"1 0"})
        .source("9", "unknown.s", {"1 0"})
        .section({"1 code one.obj REL CODE 8000 100", "2 data one.obj REL DATA 9800 0",
                  "3 abs two.o ABS CODE 0 20"});
    return sym;
}

// Follows the data of program() into the tables. Object names lose their extension, so one.obj is
// looked up as one and two.o as two.
TEST_F(SymbolFile, SectionBlockAppliesSectionsObjectsSymbolsFunctionsAndLines) {
    ASSERT_EQ(loadSym(program()), 1) << error() << " " << errorText();
    ASSERT_EQ(sectionCount(), 2);  // data has size 0
    const char *name = nullptr, *attributes = nullptr, *object = nullptr;
    std::uint32_t start = 0, size = 0;
    ASSERT_EQ(SYMTAB_GetSection(0, &name, &start, &size, &attributes, &object), 1);
    EXPECT_STREQ(name, "code");
    EXPECT_STREQ(attributes, "CODE");
    EXPECT_STREQ(object, "one");
    EXPECT_EQ(start, 0x8000u);
    EXPECT_EQ(size, 0x100u);

    // The object's labels, sorted by name.
    std::string label;
    EXPECT_EQ(localLabel("one", 1, &label), 0x8010u);  // relocatable: plus the start
    EXPECT_EQ(label, "entry");
    // Sorted by name the labels are back, entry and table, so index 0 is back at 8000 + 20.
    EXPECT_EQ(localLabel("one", 0), 0x8020u);
    // The data section is not counted because of its size 0, yet its start 9800 still relocates
    // table, giving 9804.
    EXPECT_EQ(localLabel("one", 2), 0x9804u);  // key 2 belongs to the same object
    std::uint32_t address = 0, bit = 0;
    const char* found = nullptr;
    ASSERT_EQ(SYMTAB_SetObjScope("two"), 1);
    ASSERT_EQ(SYMTAB_GetLocalBit(0, &found, &address, &bit), 1);
    EXPECT_STREQ(found, "FLAG");
    EXPECT_EQ(address, 0x1F00u);  // absolute: unchanged
    EXPECT_EQ(bit, 5u);

    const CVFunction* init = RefDebugInfo::Name2Func("init", kScopeGlobal);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->GetLowAddr(), 0x8020u);
    // The end address in the file is exclusive: 8000 + 40 - 1.
    EXPECT_EQ(init->GetHighAddr(), 0x803Fu);
    EXPECT_EQ(RefDebugInfo::Name2Func("none", kScopeGlobal), nullptr);
    const CVFunction* fixed = RefDebugInfo::Name2Func("fixed", kScopeGlobal);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetHighAddr(), 0x900Fu);
    EXPECT_EQ(RefDebugInfo::ID2Func(1), init);
    // Functions are numbered in the order they are made, not by the file's own numbers: none is
    // left out, so fixed, number 3 in the file, becomes 2.
    EXPECT_EQ(RefDebugInfo::ID2Func(2), fixed);

    // init.s and more.s share object one: one file scope, unit key 1 + 1.
    std::uint32_t unit = 0;
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("one", &unit), 1);
    EXPECT_EQ(unit, 2u);
    const char* source = nullptr;
    ASSERT_EQ(RefDebugInfo::GetFirstSrcName(unit, &source), 1);
    EXPECT_STREQ(source, "init.s");
    ASSERT_EQ(RefDebugInfo::GetNextSrcName(&source), 1);
    EXPECT_STREQ(source, "more.s");
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("two", &unit), 1);
    // Section key 3 plus 1.
    EXPECT_EQ(unit, 4u);

    EXPECT_EQ(SRCLINE_LineToAddr("init.s", 11, &address), 1);
    EXPECT_EQ(address, 0x8024u);
    EXPECT_EQ(SRCLINE_LineToAddr("fixed.s", 5, &address), 1);
    EXPECT_EQ(address, 0x9000u);
    EXPECT_EQ(SRCLINE_LineToAddr("main.c", 1, &address), 0);
    EXPECT_EQ(SRCLINE_LineToAddr("unknown.s", 1, &address), 0);
}

// The function blocks are still needed here although no function is entered: init.s reaches its
// section through function 1, and its lines are found.
TEST_F(SymbolFile, WithCrossType5NoFunctionIsMade) {
    ASSERT_EQ(loadSym(program(), 5), 1) << error() << " " << errorText();
    EXPECT_EQ(RefDebugInfo::Name2Func("init", kScopeGlobal), nullptr);
    std::uint32_t unit = 0, address = 0;
    EXPECT_EQ(RefDebugInfo::Name2CompUnitID("one", &unit), 1);
    EXPECT_EQ(SRCLINE_LineToAddr("init.s", 10, &address), 1);
    EXPECT_EQ(localLabel("one", 1), 0x8010u);
}

TEST_F(SymbolFile, CrlfLineEndsAndTheEndMarkReadAlike) {
    ASSERT_EQ(loadSym(program(), -1, true, true), 1) << error() << " " << errorText();
    EXPECT_EQ(localLabel("one", 1), 0x8010u);
    std::uint32_t address = 0;
    EXPECT_EQ(SRCLINE_LineToAddr("init.s", 11, &address), 1);
    EXPECT_EQ(address, 0x8024u);
}

// The first section line has a word too many and is followed by a name in parentheses, which
// replaces first.obj. The second also has an extra word but no such line after it, so it keeps its
// object, and the third line must still be read as a section of its own.
TEST_F(SymbolFile, ParenthesisedLineRenamesTheObjectOfASectionWithMoreWords) {
    AsmSymBuilder sym;
    sym.local("LABEL", "1", {"here 2"})
        .section({"1 code first.obj REL CODE 100 10 extra", "(renamed.obj)", "2 other first.obj ABS C 0 4 more",
                  "3 x third.r ABS C 0 4"});
    ASSERT_EQ(loadSym(sym), 1) << error() << " " << errorText();
    EXPECT_EQ(localLabel("renamed", 0), 0x102u);
    const char *name = nullptr, *attributes = nullptr, *object = nullptr;
    std::uint32_t start = 0, size = 0;
    ASSERT_EQ(SYMTAB_GetSection(0, &name, &start, &size, &attributes, &object), 1);
    EXPECT_STREQ(object, "renamed");
    ASSERT_EQ(SYMTAB_GetSection(1, &name, &start, &size, &attributes, &object), 1);
    EXPECT_STREQ(object, "first");
    ASSERT_EQ(SYMTAB_GetSection(2, &name, &start, &size, &attributes, &object), 1);
    EXPECT_STREQ(name, "x");
}

// Words are read whole, whatever their length.
TEST_F(SymbolFile, LongSectionNamesAndAttributesAreKeptWhole) {
    const std::string name(600, 's');
    const std::string attributes(20, 'A');
    AsmSymBuilder sym;
    sym.section({"1 " + name + " o.obj ABS " + attributes + " 0 4"});
    ASSERT_EQ(loadSym(sym), 1) << error() << " " << errorText();
    const char *n = nullptr, *a = nullptr, *o = nullptr;
    std::uint32_t start = 0, size = 0;
    ASSERT_EQ(SYMTAB_GetSection(0, &n, &start, &size, &a, &o), 1);
    EXPECT_EQ(std::string(n), name);
    EXPECT_EQ(std::string(a), attributes);
}

// After the C language line, hidden and cfunc are skipped, while the label seen in a local block
// is kept. The asm language line makes global blocks count again, so shown is entered. The pointer
// and call blocks must not keep the section block from being applied.
TEST_F(SymbolFile, CModulesArePassedOverToTheirNextLocalOrSectionBlock) {
    AsmSymBuilder sym;
    sym.language("C")
        .global("LABEL", {"hidden 1"})
        .func("1", "cfunc", "1", "0", "10")
        .local("BIT SYMBOL", "1", {"B 1 2"})
        .local("LABEL", "1", {"seen 4"})
        .language("asm")
        .global("LABEL", {"shown 2"})
        .pointer("a b c")
        .call({"x y", "z"})
        .section({"1 code m.obj ABS C 0 10"});
    ASSERT_EQ(loadSym(sym), 1) << error() << " " << errorText();
    std::uint32_t value = 0;
    EXPECT_FALSE(globalLabel("hidden", value));
    EXPECT_TRUE(globalLabel("shown", value));
    EXPECT_EQ(localLabel("m", 0), 4u);
    EXPECT_EQ(RefDebugInfo::Name2Func("cfunc", kScopeGlobal), nullptr);
}

// Sources are C sources by their name: a.c is too short to be one.
TEST_F(SymbolFile, OnlyNamesOfFourOrMoreCharactersEndingInDotCAreCSources) {
    AsmSymBuilder sym;
    sym.func("1", "f", "1", "0", "10")
        .source("1", "a.c", {"3 2"})
        .source("1", "b.C", {"4 4"})
        .source("1", "ab.C", {"5 6"})
        .section({"1 code m.obj ABS C 0 10"});
    ASSERT_EQ(loadSym(sym), 1) << error() << " " << errorText();
    std::uint32_t address = 0;
    EXPECT_EQ(SRCLINE_LineToAddr("a.c", 3, &address), 1);
    EXPECT_EQ(SRCLINE_LineToAddr("b.C", 4, &address), 1);
    EXPECT_EQ(SRCLINE_LineToAddr("ab.C", 5, &address), 0);
}

// One broken file with the error number and the full message its load must give; name becomes the
// suffix of the test's name.
struct BrokenSym {
    const char* name;
    const char* text;
    std::uint32_t error;
    const char* message;
};

class BrokenSymbolFiles : public SymbolFile, public ::testing::WithParamInterface<BrokenSym> {};

// Besides the error, the tables must be empty, so nothing entered before the failure may remain.
TEST_P(BrokenSymbolFiles, FailTheLoad) {
    EXPECT_EQ(loadText(GetParam().text), 0);
    EXPECT_EQ(error(), GetParam().error);
    EXPECT_EQ(errorText(), GetParam().message);
    EXPECT_TRUE(tablesEmpty());
}

// Keys 7 and 5 are used but have no section line; in the second case the section block has no
// lines at all. This differs from a source naming an unknown function, which program() shows to be
// dropped without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSymbolFiles,
    ::testing::Values(
        BrokenSym{"LocalWithoutSectionLine", "#LOCAL LABEL 7\nx 1\n#SECTION 1\n1 c m.o ABS C 0 4\n", 1554,
                  "No section line for the section key 7."},
        BrokenSym{"LineWithoutSectionLine", "#FUNC 1 f 5 0 X 4\n#SOURCE 1 a.s\n1 2\n#SECTION 1\n", 1554,
                  "No section line for the section key 5."}),
    [](const auto& info) { return std::string(info.param.name); });

// The zero byte sits inside the label line, right after x, so the file must be refused there and
// not read as if it ended early.
TEST_F(SymbolFile, NulByteFailsWith1554) {
    writeBytes(folder_.path("prog.sym"), {'#', 'G', 'L', 'O', 'B', 'A', 'L', ' ', 'L', 'A', 'B', 'E', 'L', '\n',
                                          'x', 0, ' ', '1', '\n'});
    EXPECT_EQ(LOAD_File(folder_.path("prog.abs").c_str(), "", 5, 8, -1, nullptr, 0, "", "Qelvar"), 0);
    EXPECT_EQ(error(), 1554u);
    EXPECT_TRUE(tablesEmpty());
}

// A source block with no lines still adds its name to the unit, after a.s as in the file.
TEST_F(SymbolFile, SourceWithoutLinesRegistersOnlyItsName) {
    AsmSymBuilder sym;
    sym.func("1", "f", "1", "0", "10")
        .source("1", "a.s", {"3 2"})
        .source("1", "empty.s", {})
        .section({"1 code m.obj ABS C 0 10"});
    ASSERT_EQ(loadSym(sym), 1) << error() << " " << errorText();
    std::uint32_t unit = 0;
    ASSERT_EQ(RefDebugInfo::Name2CompUnitID("m", &unit), 1);
    const char* source = nullptr;
    ASSERT_EQ(RefDebugInfo::GetFirstSrcName(unit, &source), 1);
    ASSERT_EQ(RefDebugInfo::GetNextSrcName(&source), 1);
    EXPECT_STREQ(source, "empty.s");
}

// Passing means above all that the load returns: the text has stray parentheses and dashes,
// directives without their words and no final line end. With no section block, the incomplete
// collected blocks cause no error.
TEST_F(SymbolFile, MalformedLinesAndStrayCharactersEndInTime) {
    const std::string text =
        "#LOCAL\n)\n)))- -(\n#UNKNOWN x\n#GLOBAL LABEL\nname zz\n-\n(\n#FUNC\n#SOURCE\n#CALL ) ( -\n"
        "#POINTER ) ) -\n#LANGUAGE c ) ( -";
    EXPECT_EQ(loadText(text), 1) << error() << " " << errorText();
    std::uint32_t value = 1;
    EXPECT_TRUE(globalLabel("name", value));
    // The word zz is not a hexadecimal number and counts as 0. Starting value at 1 makes sure that
    // the 0 came from the table.
    EXPECT_EQ(value, 0u);
}

// Covers the directive and the kind words after it. The section line carries x where the builder
// writes 1, so that word has no effect.
TEST_F(SymbolFile, DirectiveWordsMatchInAnyCase) {
    AsmSymBuilder sym;
    sym.line("#local label 1")
        .line("low 2")
        .line("#Local Bit Symbol 1")
        .line("FLAG 5 1F00")
        .line("#func 1 f 1 0 4")
        .line("#source 1 Low.s")
        .line("1 0")
        .line("#section x")
        .line("1 code m.obj REL C 8000 10");
    ASSERT_EQ(loadSym(sym), 1) << error() << " " << errorText();
    EXPECT_EQ(localLabel("m", 0), 0x8002u);
    std::uint32_t address = 0, bit = 0;
    const char* name = nullptr;
    // Needs object m to be selected, which the localLabel() call above has done.
    ASSERT_EQ(SYMTAB_GetLocalBit(0, &name, &address, &bit), 1);
    EXPECT_EQ(address, 0x9F00u);  // relocatable: plus the start
    EXPECT_EQ(bit, 5u);
    EXPECT_EQ(SRCLINE_LineToAddr("Low.s", 1, &address), 1);
    EXPECT_EQ(address, 0x8000u);
}

// Whatever is cut off, the file loads with what it holds or fails naming
// the key it lacks; after a failure the tables are empty.
TEST_F(SymbolFile, TruncationAtEveryByteEndsCleanly) {
    AsmSymBuilder sym;
    sym.local("LABEL", "1", {"l 4"})
        .func("1", "f", "1", "0", "10")
        .source("1", "a.s", {"3 2"})
        .section({"1 c m.o REL C 100 10"});
    const std::string whole = sym.text(true, true);
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        if (loadText(whole.substr(0, length)) == 1) continue;
        ASSERT_EQ(error(), 1554u) << length;
        ASSERT_TRUE(tablesEmpty()) << length;
    }
    // The loop would accept a 1554 for the full text too, so that text is loaded once more and has
    // to succeed.
    ASSERT_EQ(loadText(whole), 1);
    EXPECT_EQ(localLabel("m", 0), 0x104u);
    std::uint32_t address = 0;
    EXPECT_EQ(SRCLINE_LineToAddr("a.s", 3, &address), 1);
    EXPECT_EQ(address, 0x102u);
}

// Words are read whole; a name the symbol tables cannot keep fails the
// load rather than going missing.
TEST_F(SymbolFile, NamesTheTablesCannotKeepFailWith1550) {
    const std::string tooLong(8188, 'n');
    for (const std::string& kind : {std::string("LABEL"), std::string("BIT SYMBOL")}) {
        AsmSymBuilder sym;
        sym.global(kind, {tooLong + (kind == "LABEL" ? " 1" : " 1 2")});
        EXPECT_EQ(loadSym(sym), 0) << kind;
        EXPECT_EQ(error(), 1550u);
        EXPECT_TRUE(tablesEmpty());
    }
    AsmSymBuilder longest;
    longest.global("LABEL", {std::string(8187, 'n') + " 1"});
    EXPECT_EQ(loadSym(longest), 1) << errorText();
}

// The cancel is requested before the load starts. Although the text is tiny and valid, the load
// must still notice it and drop the label x.
TEST_F(SymbolFile, CancelEvenAtTheLastUpdateEndsWith1553) {
    ui_->cancelProgress();
    EXPECT_EQ(loadText("#GLOBAL LABEL\nx 1\n"), 0);
    EXPECT_EQ(error(), 1553u);
    EXPECT_TRUE(tablesEmpty());
}

}  // namespace
}  // namespace qel::core::loaders::test
