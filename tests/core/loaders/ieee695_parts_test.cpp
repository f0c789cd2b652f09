// The module file's header and the parts the driver reads itself: the
// environment, sections and externals, with every number and name form.
#include <gtest/gtest.h>

#include "core/symbols/symtab.h"
#include "ieee695_load_fixture.h"

namespace qel::core::loaders::test {
namespace {

using Parts = Ieee695LoadTest;

// A header: MB, two names, AD with three fields.
Ieee695Part headerOnly() {
    // The header stops right after AD, so whatever a caller appends is read as the record
    // following it.
    Ieee695Part h;
    h.byte(0xE0);
    h.name("DULO32");
    h.name("prog");
    h.byte(0xEC);
    h.number(8);
    h.number(4);
    h.letter('L');
    return h;
}

TEST_F(Parts, FileWithoutPartsLoadsAndRegistersNothing) {
    Ieee695File file;
    // With no trailer and no part filled in, the load must still return 1 and leave neither a
    // section nor a global label.
    file.trailer = false;
    ASSERT_EQ(loadIeee(file), 1) << error() << " " << errorText();
    EXPECT_EQ(sectionCount(), 0);
    std::uint32_t value = 0;
    const char* name = nullptr;
    EXPECT_EQ(SYMTAB_GetGlobalLabel(0, &name, &value), 0);
}

struct HeaderCase {
    const char* name;
    std::vector<std::uint8_t> tail;  // after the AD record
    std::uint32_t error;             // 0: loads
};

class Headers : public Ieee695LoadTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(Headers, AreReadOrRefusedWith1554) {
    Ieee695Part h = headerOnly();
    // The tail goes directly behind the third AD field, and the bytes are loaded as they stand,
    // without the file writer adding parts or offsets.
    h.raw(GetParam().tail);
    const int loaded = loadIeee(h.bytes);
    if (GetParam().error == 0) {
        EXPECT_EQ(loaded, 1) << error();
    } else {
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(error(), GetParam().error);
        // A refused header leaves the error text empty, whereas a broken part reports 1552
        // together with the part's name.
        EXPECT_EQ(errorText(), "");
    }
}

// Once 0xE2 opens an ASW record, the rest must be complete: 0xD7 for W, an index below 8 and a
// number of at most four bytes. Prefix 0x84 announces four bytes, so a single 0x00 is cut short;
// 0x85 announces five, which are all present and still refused. A byte other than 0xE2, such as
// 0xE1, just ends the header and the load succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, Headers,
    ::testing::Values(HeaderCase{"EndsAfterAd", {}, 0},
                      // Part offsets that stop before ASW7; they point past the file's end.
                      HeaderCase{"AswStopEarly", {0xE2, 0xD7, 0x02, 0x84, 0, 0, 0x40, 0}, 0},
                      HeaderCase{"OtherRecordEndsHeader", {0xE1}, 0},
                      HeaderCase{"PartIndex8", {0xE2, 0xD7, 0x08, 0x00}, 1554},
                      HeaderCase{"NotW", {0xE2, 0xD8, 0x01, 0x00}, 1554},
                      HeaderCase{"OffsetCutShort", {0xE2, 0xD7, 0x01, 0x84, 0x00}, 1554},
                      HeaderCase{"FiveByteNumber", {0xE2, 0xD7, 0x01, 0x85, 0, 0, 0, 0, 0}, 1554}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Parts, HeaderNeedsMbAndAllThreeAdFields) {
    // The three inputs are a wrong first byte, an empty file, and a header whose AD record has the
    // numbers 8 and 4 but no third field. The two names in the last are one character long, each
    // behind its length byte 0x01.
    for (const auto& bytes : {std::vector<std::uint8_t>{0xE1}, std::vector<std::uint8_t>{},
                              std::vector<std::uint8_t>{0xE0, 0x01, 'D', 0x01, 'p', 0xEC, 0x08, 0x04}}) {
        EXPECT_EQ(loadIeee(bytes), 0);
        EXPECT_EQ(error(), 1554u);
    }
}

// ---- environment ----

TEST_F(Parts, EnvironmentRecordsAreReadPast) {
    // The records differ in their number of fields, so reading one too short or too long would
    // leave the reader in mid-record and fail the part.
    Ieee695File file;
    file.environment.created();
    file.environment.commandLine("asm -g prog.a30");
    file.environment.status(0);
    file.environment.host(3);
    file.environment.tool(false);
    file.environment.tool(true);  // the next record's code stands as its last field
    file.environment.comment("built");
    EXPECT_EQ(loadIeee(file), 1) << error() << " " << errorText();
}

TEST_F(Parts, EnvironmentEndsAtItsCommentOrItsSeventhRecordOrAnSt) {
    Ieee695File afterComment;
    afterComment.environment.comment("x");
    // 0xFF starts no environment record, so the load succeeds only if reading stops at the
    // comment.
    afterComment.environment.raw({0xFF, 0xFF});
    EXPECT_EQ(loadIeee(afterComment), 1) << errorText();

    Ieee695File seven;
    // Here no comment ends the part. The reader has to stop by count after seven records, or it
    // would meet the 0xFF.
    for (int i = 0; i < 7; ++i) seven.environment.attribute(60);
    seven.environment.raw({0xFF});
    EXPECT_EQ(loadIeee(seven), 1) << errorText();

    Ieee695File st;
    // An ST record belongs to the section part, so finding one here means an environment without
    // records and not an error.
    st.environment.sectionStart();
    EXPECT_EQ(loadIeee(st), 1) << errorText();
}

TEST_F(Parts, BrokenEnvironmentFailsWithItsName) {
    // Except in the first body, a whole NN record (0xF0, index 0x20, empty name) comes first, so
    // the failure is due to the record after it.
    const std::vector<std::vector<std::uint8_t>> bodies{
        {0xF1, 0x20, 0x00},                    // no NN
        {0xF0, 0x20, 0x00, 0xE2},              // neither AT nor ST
        {0xF0, 0x20, 0x00, 0xF1, 0xC9},        // AT without N
        {0xF0, 0x20, 0x00, 0xF1, 0xCE, 0x20},  // cut inside the record
    };
    for (const auto& body : bodies) {
        Ieee695File file;
        file.environment.raw(body);
        EXPECT_EQ(loadIeee(file), 0);
        EXPECT_EQ(error(), 1552u);
        EXPECT_EQ(errorText(), "Environment Information Part");
    }
}

// ---- sections ----

TEST_F(Parts, SectionsOfEveryFormFeedTheModuleSectionBlocks) {
    Ieee695File file;
    file.sections.section(1, "AS", 'P', "program");
    file.sections.alignment(1, 2);
    file.sections.size(1, 0x100);
    file.sections.base(1, 0x8000);
    file.sections.section(2, "C", 0, "common");
    file.sections.section(3, "AS", 'R', "ram");
    file.sections.section(4, "AS", 'D', "data");
    // The later definition of an index wins, which is why the fourth block below is named data2
    // and the count stays at four.
    file.sections.section(4, "AS", 'D', "data2");  // replaces index 4
    file.debug.asmModule("mod");
    // The arguments are the block's type number, the section index, the start and the size. For
    // indexes 1 to 4 the remainder equals the index, so the type numbers are 1 to 4 too.
    for (std::uint32_t index : {1u, 2u, 3u, 4u}) file.debug.moduleSection(index % 6, index, index * 0x1000, 0x10);
    file.debug.end();
    ASSERT_EQ(loadIeee(file), 1) << error() << " " << errorText();
    ASSERT_EQ(sectionCount(), 4);
    const char *name = nullptr, *attributes = nullptr, *object = nullptr;
    std::uint32_t start = 0, size = 0;
    const char* expected[] = {"program", "common", "ram", "data2"};
    // The attribute text follows the type number in the debug block, not the letter in the section
    // part: section 3 was defined with 'R' and is listed as ROM, section 4 with 'D' and is listed
    // as STACK. The section part supplies only the name, found by index.
    const char* kinds[] = {"PROG", "RAM", "ROM", "STACK"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(SYMTAB_GetSection(i, &name, &start, &size, &attributes, &object), 1);
        EXPECT_STREQ(name, expected[i]);
        EXPECT_STREQ(attributes, kinds[i]);
        EXPECT_STREQ(object, "mod");
        // Start and size also come from the debug block. Section 1 is expected at 0x1000 with size
        // 0x10, although the section part gave it base 0x8000 and size 0x100.
        EXPECT_EQ(start, 0x1000u * static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(size, 0x10u);
    }
}

TEST_F(Parts, SectionWithAnUnknownTypeFailsTheSectionPart) {
    // AX shares its first letter with the accepted AS, so the second letter has to be checked as
    // well.
    for (const std::string type : {"AX", "B"}) {
        Ieee695File file;
        file.sections.section(1, type, 0, "s");
        EXPECT_EQ(loadIeee(file), 0);
        EXPECT_EQ(error(), 1552u);
        EXPECT_EQ(errorText(), "SectionDefinition Information Part");
    }
}

// ---- externals ----

TEST_F(Parts, ExternalsOfEveryClassBecomeGlobalEntries) {
    Ieee695File file;
    // The second argument is the type code, which selects the table: 0 and 15 give labels, 17 and
    // 32 symbols, 16 a whole bit symbol, and 48 and 49 the address and bit halves of one. The
    // optional last argument is the attribute, 19 for loop.
    file.externals.external("start", 0, 0x1000);
    file.externals.external("loop", 15, 0x1010, 19);
    file.externals.external("SIZE", 17, 0x40);
    file.externals.external("LIMIT", 32, 0x80);
    // Type 16 packs address and bit into one number, address times 8 plus bit: 0x1235 is 0x246 * 8
    // + 5. The name keeps its final B, unlike that of a type 49 half.
    file.externals.external("PORTB", 16, 0x1235);
    // The two halves of FLAG, address half first; GATE's bit half first.
    file.externals.external("FLAG", 48, 0x400);
    // A bit half pairs with the address half whose name is its own without the final B, so FLAGB
    // gives bit 3 to FLAG. Either half may come first.
    file.externals.external("FLAGB", 49, 3);
    file.externals.external("GATEB", 49, 6);
    file.externals.external("GATE", 48, 0x3F0);
    file.externals.external("LONE", 48, 0x500);
    ASSERT_EQ(loadIeee(file), 1) << error() << " " << errorText();

    std::uint32_t value = 0, address = 0, bit = 0;
    EXPECT_TRUE(globalLabel("start", value) && value == 0x1000);
    EXPECT_TRUE(globalLabel("loop", value) && value == 0x1010);
    EXPECT_EQ(SYMTAB_SymToValPreferSym("SIZE", &value), 1);
    EXPECT_EQ(value, 0x40u);
    EXPECT_EQ(SYMTAB_SymToValPreferSym("LIMIT", &value), 1);
    EXPECT_EQ(value, 0x80u);
    ASSERT_TRUE(bitSymbol("PORTB", address, bit));
    EXPECT_EQ(address, 0x246u);
    EXPECT_EQ(bit, 5u);
    ASSERT_TRUE(bitSymbol("FLAG", address, bit));
    EXPECT_EQ(address, 0x400u);
    EXPECT_EQ(bit, 3u);
    ASSERT_TRUE(bitSymbol("GATE", address, bit));
    EXPECT_EQ(address, 0x3F0u);
    EXPECT_EQ(bit, 6u);
    // An address half whose bit half never arrives must not turn into a bit symbol with some
    // default bit.
    EXPECT_FALSE(bitSymbol("LONE", address, bit));
}

TEST_F(Parts, BrokenExternalsFailTheExternalPart) {
    struct Case {
        std::uint32_t typeCode, attribute;
        std::string name;
    };
    // One field is wrong in each case: attribute 7, type code 33 just above the accepted 32, and a
    // bit half with an empty name, which has no final letter to drop.
    for (const Case& c : {Case{0, 7, "a"}, Case{33, 8, "b"}, Case{49, 8, ""}}) {
        Ieee695File file;
        file.externals.external(c.name, c.typeCode, 1, c.attribute);
        EXPECT_EQ(loadIeee(file), 0) << c.typeCode;
        EXPECT_EQ(error(), 1552u);
        EXPECT_EQ(errorText(), "External Information Part");
    }
}

TEST_F(Parts, WithCrossType5SectionsExternalsAndDataAreNotRead) {
    Ieee695File file;
    file.sections.raw({0xE6, 0x01, 0xFF});  // broken, yet never read
    file.externals.external("start", 0, 0x1000);
    file.data.raw({0xED, 0x01, 0x00});      // data before an address, never read
    // Kind 4 normally downloads the data part, so the empty memory below is due to cross type 5.
    // The return value of 1 in turn shows that the broken section record was not parsed.
    ASSERT_EQ(loadIeee(file, 4, 5), 1) << error() << " " << errorText();
    std::uint32_t value = 0;
    EXPECT_FALSE(globalLabel("start", value));
    EXPECT_TRUE(target_->memory.empty());
}

// ---- number and name forms ----

struct NumberCase {
    const char* name;
    NumberForm form;
    std::uint32_t value;
};

class NumberForms : public Ieee695LoadTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberForms, CarryTheirValue) {
    Ieee695File file;
    // The external is put together from single fields so that its value, the last number in the
    // part, can be written in the form under test.
    file.externals.byte(0xE8);
    file.externals.number(1);
    file.externals.name("v");
    // These bytes are an attribute record (0xF1, 0xC9) for index 1 with type code 0 and attribute
    // 8, then the start of the value record (0xE2, 0xC9) for index 1. Type code 0 makes v a global
    // label.
    file.externals.raw({0xF1, 0xC9, 0x01, 0x00, 0x08, 0x00, 0xE2, 0xC9, 0x01});
    file.externals.number(GetParam().value, GetParam().form);
    ASSERT_EQ(loadIeee(file), 1) << error() << " " << errorText();
    // Starting at 1 keeps the two zero forms from passing on a value that the lookup never set.
    std::uint32_t value = 1;
    ASSERT_TRUE(globalLabel("v", value));
    EXPECT_EQ(value, GetParam().value == 0 ? 0u : GetParam().value);
}

// Zero has two special one-byte forms, and a letter counts as its character code, 0x51 for 'Q'.
// The byte 0xE5 would start a record elsewhere but is plain data where a number is expected. The
// four-byte value has its top bit set, so it must be kept unsigned.
INSTANTIATE_TEST_SUITE_P(Cases, NumberForms,
                         ::testing::Values(NumberCase{"Plain", NumberForm::Plain, 0x7F},
                                           NumberCase{"Zero80", NumberForm::Zero80, 0},
                                           NumberCase{"ZeroC0", NumberForm::ZeroC0, 0},
                                           NumberCase{"Letter", NumberForm::Letter, 'Q'},
                                           NumberCase{"RecordCode", NumberForm::Plain, 0xE5},
                                           NumberCase{"OneByte", NumberForm::Bytes1, 0xFE},
                                           NumberCase{"TwoBytes", NumberForm::Bytes2, 0x1234},
                                           NumberCase{"ThreeBytes", NumberForm::Bytes3, 0xABCDEF},
                                           NumberCase{"FourBytes", NumberForm::Bytes4, 0xFEDCBA98}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Parts, OtherPrefixBytesAreTheirOwnValue) {
    // 0x89 lies just above the length prefixes 0x80 to 0x88, and 0xBF and 0xDB lie just outside
    // the range from 0xC0 to the letter code 0xDA. The byte is the last of the part, so taking it
    // for a prefix would read beyond the external.
    for (std::uint8_t prefix : {0x89, 0xBF, 0xDB, 0xDF, 0xFC, 0xFF}) {
        Ieee695File file;
        file.externals.raw({0xE8, 0x01, 0x01, 'v', 0xF1, 0xC9, 0x01, 0x00, 0x08, 0x00, 0xE2, 0xC9, 0x01, prefix});
        ASSERT_EQ(loadIeee(file), 1) << int(prefix) << " " << errorText();
        std::uint32_t value = 0;
        ASSERT_TRUE(globalLabel("v", value));
        EXPECT_EQ(value, prefix);
    }
}

// Five- to eight-byte numbers do not fit; their bytes must not be read as
// the next fields.
TEST_F(Parts, LongNumberPrefixesFailThePart) {
    for (std::uint8_t prefix : {0x85, 0x86, 0x87, 0x88}) {
        Ieee695File file;
        // Eight bytes follow, enough for the longest prefix, so no number is cut short. With 0x88
        // the value would be just 1: the announced length is what gets refused, not the size of
        // the value.
        file.externals.raw({0xE8, 0x01, 0x01, 'v', 0xF1, 0xC9, 0x01, 0x00, 0x08, 0x00, 0xE2, 0xC9, 0x01, prefix,
                            0, 0, 0, 0, 0, 0, 0, 1});
        EXPECT_EQ(loadIeee(file), 0);
        EXPECT_EQ(error(), 1552u);
        EXPECT_EQ(errorText(), "External Information Part");
    }
}

TEST_F(Parts, NamesOfEveryLengthFormAreReadWhole) {
    // 700 does not fit the one-byte length of the DE form and needs the two-byte length of DF.
    // 8187 is the longest name the tables keep.
    const std::string longName(700, 'n');  // beyond any 511-byte buffer
    const std::string longest(8187, 'm');
    Ieee695File file;
    file.externals.byte(0xE8);
    file.externals.number(1);
    file.externals.name("viaDE", NameForm::LengthDE);
    // The three values 0x11, 0x22 and 0x33 differ, so a name that was cut or swallowed its
    // neighbour's bytes shows up as a failed lookup or a wrong value.
    file.externals.raw({0xF1, 0xC9, 0x01, 0x00, 0x08, 0x00, 0xE2, 0xC9, 0x01, 0x11});
    file.externals.byte(0xE8);
    file.externals.number(2);
    file.externals.name(longName, NameForm::LengthDF);
    file.externals.raw({0xF1, 0xC9, 0x01, 0x00, 0x08, 0x00, 0xE2, 0xC9, 0x01, 0x22});
    file.externals.byte(0xE8);
    file.externals.number(3);
    file.externals.name(longest, NameForm::LengthDF);
    file.externals.raw({0xF1, 0xC9, 0x01, 0x00, 0x08, 0x00, 0xE2, 0xC9, 0x01, 0x33});
    ASSERT_EQ(loadIeee(file), 1) << error() << " " << errorText();
    std::uint32_t value = 0;
    EXPECT_TRUE(globalLabel("viaDE", value) && value == 0x11);
    EXPECT_TRUE(globalLabel(longName.c_str(), value) && value == 0x22);
    EXPECT_TRUE(globalLabel(longest.c_str(), value) && value == 0x33);
}

TEST_F(Parts, NameTheTablesCannotKeepFailsThePart) {
    Ieee695File file;
    file.externals.byte(0xE8);
    file.externals.number(1);
    // One character more than the longest name accepted above. The part must fail, not register a
    // shortened name.
    file.externals.name(std::string(8188, 'x'), NameForm::LengthDF);
    file.externals.raw({0xF1, 0xC9, 0x01, 0x00, 0x08, 0x00, 0xE2, 0xC9, 0x01, 0x11});
    EXPECT_EQ(loadIeee(file), 0);
    EXPECT_EQ(error(), 1552u);
    EXPECT_EQ(errorText(), "External Information Part");
}

}  // namespace
}  // namespace qel::core::loaders::test
