// The scanner's tokens and literals, the word tables, and the fuzz
// dictionary that is made from them.
#include "core/asm/assembler/asm_scanner.h"
#include "core/asm/assembler/word_tables.h"
#include "line_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace qel::asm_::line::test {
namespace {

// The value is compared in every row, the literal only for strings, unterminated strings and
// names; in other rows the literal is there just to fill the field.
struct TokenCase {
    const char* text;
    std::int32_t token;
    std::int32_t value;
    const char* literal;  // a string's characters, or the word text of a name
};

// The test framework finds this by argument lookup and shows a failing case by its source text
// instead of its raw bytes.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.text; }

class FirstToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(FirstToken, IsReadWithItsValue) {
    AsmScanner scanner;
    ASSERT_TRUE(scanner.reset(GetParam().text));
    EXPECT_EQ(scanner.asm_next_token(), GetParam().token);
    EXPECT_EQ(scanner.value(), GetParam().value);
    const std::string_view seen =
        scanner.token() == tok::kName ? scanner.wordText() : scanner.literal();
    if (scanner.token() == tok::kString || scanner.token() == tok::kUnterminated || scanner.token() == tok::kName) {
        EXPECT_EQ(seen, GetParam().literal);
    }
}

// A number starts with a digit, so 0FFH is 255 but FFH is a name. The last letter sets the base:
// 1BH is hexadecimal 27, not binary. Values run to 32 bits and come back signed, so 4294967295
// reads as -1 and the next number is an error; the octal rows sit at the same border. A string's
// value is its first character, and a backslash only takes the next character as it stands, so \n
// yields the letter n.
INSTANTIATE_TEST_SUITE_P(Literals, FirstToken, ::testing::Values(
    TokenCase{"0FFH", tok::kNumber, 255, ""},
    TokenCase{"FFH", tok::kName, 0, "FFH"},
    TokenCase{"10B", tok::kNumber, 2, ""},
    TokenCase{"1BH", tok::kNumber, 27, ""},
    TokenCase{"12B", tok::kError, 0, ""},
    TokenCase{"4294967295,1", tok::kNumber, -1, ""},
    TokenCase{"4294967296", tok::kError, 0, ""},
    TokenCase{"00000000001", tok::kNumber, 1, ""},
    TokenCase{"7O", tok::kNumber, 7, ""},
    TokenCase{"7o", tok::kNumber, 7, ""},
    TokenCase{"37777777777O", tok::kNumber, -1, ""},
    TokenCase{"40000000000O", tok::kError, 0, ""},
    TokenCase{"123ABC", tok::kError, 0, ""},
    TokenCase{"'A'", tok::kString, 65, "A"},
    TokenCase{"''", tok::kString, 0, ""},
    TokenCase{"'\\''", tok::kString, 39, "'"},
    TokenCase{"\"a\\nb\"", tok::kString, 97, "anb"},
    TokenCase{"'AB", tok::kUnterminated, 0, "AB"},
    TokenCase{"'AB\\", tok::kUnterminated, 0, "AB"},
    TokenCase{"$loop", tok::kName, 0, "$LOOP"},
    TokenCase{"..loop", tok::kName, 0, "..LOOP"},
    TokenCase{"Loop", tok::kName, 0, "LOOP"},
    TokenCase{"$", tok::kDollar, 0, ""},
    TokenCase{"<<", tok::kShiftLeft, 0, ""},
    TokenCase{">>", tok::kShiftRight, 0, ""},
    TokenCase{"<", tok::kError, 0, ""},
    TokenCase{"\x80", tok::kError, 0, ""},
    TokenCase{"@", tok::kError, 0, ""},
    TokenCase{".NOSUCH", tok::kError, 0, ""},
    TokenCase{"._NOSUCH", tok::kDebugDirective, 0, ""},
    TokenCase{".equ", tok::kDirective, 0, ""},
    TokenCase{".byte", tok::kInstruction, 0, ""},
    TokenCase{"r0l", tok::kRegister, 0, ""},
    TokenCase{"SIZEOF", tok::kSizeof, 0, ""},
    TokenCase{"TOPOF", tok::kTopof, 0, ""},
    TokenCase{"   ; a comment", tok::kEnd, 0, ""},
    TokenCase{"", tok::kEnd, 0, ""}));

// A single reset serves the whole line: the codes must come in source order, blanks skipped, with
// kEnd once the text is used up.
TEST(Scanner, PunctuationHasItsCodes) {
    AsmScanner scanner;
    ASSERT_TRUE(scanner.reset("# % & ^ ( ) [ ] * + , - / : \\ | ~"));
    const std::int32_t expected[] = {tok::kHash,   tok::kPercent,    tok::kAmpersand,    tok::kCaret,
                                     tok::kLeftParen, tok::kRightParen, tok::kLeftBracket, tok::kRightBracket,
                                     tok::kStar,   tok::kPlus,       tok::kComma,        tok::kMinus,
                                     tok::kSlash,  tok::kColon,      tok::kBackslash,    tok::kBar,
                                     tok::kTilde,  tok::kEnd};
    for (std::int32_t code : expected) EXPECT_EQ(scanner.asm_next_token(), code);
}

TEST(Scanner, AMnemonicCarriesItsSizeAndFormat) {
    AsmScanner scanner;
    ASSERT_TRUE(scanner.reset("MOV.W:Q #1,R0"));
    ASSERT_EQ(scanner.asm_next_token(), tok::kInstruction);
    EXPECT_EQ(scanner.sizeLetter(), 'W');
    EXPECT_EQ(scanner.formatLetter(), 'Q');
    ASSERT_TRUE(scanner.reset("BCLR:G 1,R0L"));
    ASSERT_EQ(scanner.asm_next_token(), tok::kInstruction);
    // A letter the line leaves out reads as a blank, not as zero.
    EXPECT_EQ(scanner.sizeLetter(), ' ');
    EXPECT_EQ(scanner.formatLetter(), 'G');
    ASSERT_TRUE(scanner.reset("JMP.S 10"));
    ASSERT_EQ(scanner.asm_next_token(), tok::kInstruction);
    // A jump's distance letter comes back through the same call as an operand size.
    EXPECT_EQ(scanner.sizeLetter(), 'S');
    EXPECT_EQ(scanner.specifierError(), err::kOk);
    // The missing size is noted beside the token and has to be asked for; the token code is not
    // looked at here.
    ASSERT_TRUE(scanner.reset("MOV:G #1,R0"));
    scanner.asm_next_token();
    EXPECT_EQ(scanner.specifierError(), err::kSizeMissing);
}

// The whole text must be a number, so trailing text, an exponent without digits and a value beyond
// double's range all give nullopt. The expected values are exact in binary, which makes plain
// equality a fair test.
TEST(Scanner, FloatingLiterals) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.5", 1.5}, {".5", 0.5}, {"-2", -2.0}, {"1.", 1.0}, {"1e2", 100.0}, {"2.5E-1", 0.25},
        {".", std::nullopt}, {"1e", std::nullopt}, {"1.5 x", std::nullopt}, {"-", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        AsmScanner scanner;
        ASSERT_TRUE(scanner.reset(text));
        EXPECT_EQ(scanner.asm_read_float(), expected) << text;
    }
}

TEST(LineLength, TwoHundredFiftyFiveCharactersAreALineAndMoreAreRefusedWhole) {
    // 3 + 252 makes 255 characters. translate gives the bytes in hex, or E and the error number,
    // and one more blank is enough to turn DE into E26001.
    const std::string fits = "NOP" + std::string(252, ' ');
    EXPECT_EQ(translate(fits), "DE");
    EXPECT_EQ(translate(fits + " "), "E26001");
    // Comment text counts towards the length as well: 5 + 300 is 305 characters.
    EXPECT_EQ(translate("NOP ;" + std::string(300, 'x')), "E26001");
}

// NOP takes one byte and so still fits at the last address. The empty line shows that the address
// is checked even when there is nothing to place.
TEST(LineAddress, AnAddressAboveTheTopIsRefused) {
    EXPECT_EQ(translate("NOP", 0xFFFFFF), "DE");
    EXPECT_EQ(translate("NOP", 0x1000000), "E26000");
    EXPECT_EQ(translate("", 0x1000000), "E26000");
}

TEST(LineAddress, MissingArgumentsAreRefusedWithANumber) {
    // Cleared so that a number left by an earlier test cannot pass for this one. The second call
    // expects a different number and needs no clearing.
    core::errorState().clear();
    EXPECT_EQ(ASM_MakeAsm(nullptr, "NOP"), 0);
    EXPECT_EQ(core::errorState().error(), 26000u);
    std::uint32_t address = 0x1000;
    EXPECT_EQ(ASM_MakeAsm(&address, nullptr), 0);
    EXPECT_EQ(core::errorState().error(), 26001u);
    EXPECT_EQ(ASM_TranslateAsm(0x1000, nullptr, nullptr, nullptr), 0);
    // The outputs are optional: with a line given, null pointers for them do not stop the call
    // from succeeding.
    EXPECT_EQ(ASM_TranslateAsm(0x1000, "NOP", nullptr, nullptr), 1);
}

TEST(ModeFlags, ThisFamilyHasNone) {
    EXPECT_EQ(ASM2_SetMXFlag(1, 1), 1);
    // Starting at 7 proves that the getter writes the zeros itself, even after a set call with
    // ones.
    std::uint32_t m = 7;
    std::uint32_t x = 7;
    EXPECT_EQ(ASM2_GetMXFlag(&m, &x), 1);
    EXPECT_EQ(m, 0u);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(ASM2_GetMXFlag(nullptr, nullptr), 1);
}

// Compares row addresses, not texts, so a name listed twice in a table fails at its second row.
// The sizes are fixed numbers and have to change together with the tables.
TEST(WordTables, EveryWordIsFoundUnderItsName) {
    EXPECT_EQ(registerWords().size(), 44u);
    EXPECT_EQ(directiveWords().size(), 42u);
    EXPECT_EQ(mnemonicWords().size(), 176u);
    for (const AsmWordRow& row : registerWords()) EXPECT_EQ(findRegisterWord(row.name), &row);
    for (const AsmWordRow& row : mnemonicWords()) EXPECT_EQ(findMnemonic(row.name), &row);
    for (const AsmWordRow& row : directiveWords()) EXPECT_EQ(findDirective(row.name), &row);
    EXPECT_EQ(findMnemonic("MOVE"), nullptr);
    EXPECT_EQ(findRegisterWord("R4"), nullptr);
    // Aliases share the code of the word they stand for.
    EXPECT_EQ(findMnemonic("JZ")->code, findMnemonic("JEQ")->code);
    EXPECT_EQ(findMnemonic("BMO")->code, findMnemonic("BMNO")->code);
}

// Checks one direction only: a word missing from the dictionary fails, while further entries in it
// do no harm.
TEST(WordTables, TheFuzzDictionaryHoldsEveryWord) {
    std::ifstream file(std::string(QELVAR_SOURCE_DIR) + "/fuzz/line_assembler_fuzz.dict");
    // Stops here, as without the file every word would be reported as missing.
    ASSERT_TRUE(file) << "fuzz/line_assembler_fuzz.dict";
    std::set<std::string> entries;
    std::string line;
    // Only lines quoted at both ends count, and they are stored without the quotes; comments and
    // blank lines drop out.
    while (std::getline(file, line))
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') entries.insert(line.substr(1, line.size() - 2));
    for (const auto& table : {registerWords(), mnemonicWords()})
        for (const AsmWordRow& row : table) EXPECT_TRUE(entries.count(std::string(row.name))) << row.name;
    // Directives are listed with their leading dot, the form they have in source, while the words
    // above stand bare.
    for (const AsmWordRow& row : directiveWords()) EXPECT_TRUE(entries.count("." + std::string(row.name))) << row.name;
}

}  // namespace
}  // namespace qel::asm_::line::test
